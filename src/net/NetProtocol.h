#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QHostAddress;

// The line protocol between the main program (the server) and the client stations, and the
// discovery datagram by which a station finds the server.
namespace NetJob {
enum : int {
    SignOn = 1,            // C -> S: the station's identifier
    LoginData = 2,         // S -> C: Firebird port ":" database path
    DatabaseFree = 3,      // S -> C: ";" Firebird port
    DatabaseOpened = 4,    // C -> S
    DatabaseClosed = 5,    // C -> S
    Heartbeat = 7,         // C -> S
    HeartbeatAck = 8,      // S -> C
    Version = 9,           // both: version check and its answer
    AskDatabaseState = 10, // S -> C
    Nickname = 11,         // both: nickname change and its answer
    GoodBye = 12,          // both: good-bye, log-off order
    NewTournament = 21,    // S -> C: close the database
    OpenTournament = 22,   // S -> C: close the database
    DataChanged = 23,      // C -> S: the tournament has unsaved changes
    SaveTournament = 24,   // S -> C: close the database
    Chat = 52,             // both: name "|" text
    ChatUsers = 53,        // S -> C: comma text of nicknames
    FirstDataJob = 62,
    LastDataJob = 80,
};
} // namespace NetJob

namespace NetProtocol {

constexpr quint16 DefaultUdpPort = 12345;
constexpr quint16 DefaultTcpPort = 21212;
// The whole content of a discovery datagram.
inline const QByteArray DiscoveryRequest = QByteArrayLiteral("GetServerIP");
// Answered to stations that pass the version check.
inline const QString VersionOk = QStringLiteral("ok");
constexpr QChar ChatSeparator = u'|';
constexpr QChar ChatLineEnd = QChar(7);

struct JobLine {
    int job = 0;
    QString payload;
};

// "NNN" + payload + CR LF in UTF-8.
QByteArray BuildJobLine(int job, const QString& payload = {});
// A ready line (job digits and payload) with its line end, in UTF-8.
QByteArray EncodeLine(const QString& line);
// A received line without its line end. None when its first three characters are not digits.
std::optional<JobLine> ParseJobLine(const QString& line);

// Data jobs travel between stations; everything else is a job of the protocol itself.
bool IsDataJob(int job);
// A station's line that the server passes on to other stations (a data job or a chat message),
// as opposed to one it answers or takes note of itself.
bool GoesToOtherStations(const QString& line);
// The log text of a data job; empty for jobs that have none.
QString JobText(int job);

// The server's IPv4 addresses on its network interfaces, loopback addresses left out.
QStringList LocalIPAddresses();
// The addresses a discovering station is told for a server listening on listenAddress: on every
// interface, the server's addresses as above; kept to one address, that address alone (a station
// could reach the server at no other).
QStringList DiscoveryAddresses(const QHostAddress& listenAddress);
// A datagram asks for the server's addresses only when its whole content is the discovery word.
bool IsDiscoveryRequest(const QByteArray& datagram);
// The answer to a discovery datagram: the addresses joined by commas.
QByteArray DiscoveryAnswer(const QStringList& addresses);

// Comma text: entries joined by commas; an entry with blanks, commas, quotes or control
// characters, or an empty one, is put in double quotes with its quotes doubled.
QString CommaText(const QStringList& items);
QStringList ParseCommaText(const QString& text);

// Chat text on the wire holds the message's lines last first, each ended by BEL.
QString ChatTextFromLines(const QStringList& lines);
// The lines in the order they were written; text after the last BEL is dropped.
QStringList ChatLinesFromText(const QString& text);

} // namespace NetProtocol
