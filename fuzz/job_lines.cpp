// What a station or any sender on the network can put in front of the server: the TCP byte
// stream cut into job lines, and a UDP datagram. Besides the sanitizers, the checks below catch
// a reader that lets a line grow past its limit, a job number outside three digits, and nickname
// lists or chat texts that do not come back as they were sent.
#include "net/LineReader.h"
#include "net/NetProtocol.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr int maxLineBytes = 64;

void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The datagram: only the exact word asks for the addresses.
    check(NetProtocol::IsDiscoveryRequest(bytes) == (bytes == "GetServerIP"));

    // The stream arrives in pieces whose sizes the first byte chooses, as TCP may cut it anywhere.
    const int first = bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes[0]);
    const int piece = first % 8 == 0 ? 1 : first % 97 + 1;
    LineReader reader(maxLineBytes);
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        lines += reader.Append(bytes.mid(at, piece));
        check(reader.Pending() <= maxLineBytes);
    }
    for (const QString& line : lines) {
        check(line.size() <= maxLineBytes); // every byte gives at most one UTF-16 unit
        check(!line.contains(u'\n'));
        const auto job = NetProtocol::ParseJobLine(line);
        if (job) {
            check(job->job >= 0 && job->job <= 999);
            check(job->payload == line.mid(3));
            check(
                NetProtocol::ParseJobLine(QString::fromUtf8(NetProtocol::EncodeLine(line).chopped(2)))->job ==
                job->job);
        }
    }

    // The lines as a nickname list and as chat lines: both must survive their wire form.
    check(NetProtocol::ParseCommaText(NetProtocol::CommaText(lines)) == lines);
    QStringList chat;
    for (const QString& line : lines)
        if (!line.contains(NetProtocol::ChatLineEnd))
            chat.append(line);
    check(NetProtocol::ChatLinesFromText(NetProtocol::ChatTextFromLines(chat)) == chat);
    return 0;
}
