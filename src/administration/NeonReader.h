#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

// The NeOn interface file of the federation's online entry system (*.dat): the organiser and
// event, the competitions and every entry of one event, from version 2 on also horses, lungers,
// fee items and entry fees. NeonReader turns the file's bytes into plain values and checks them;
// it knows neither windows nor the database, and nothing is written before the whole file has
// been read without an error.
//
//     NeonFile file = NeonReader::read(bytes);      // throws NeonFormatError
//     for (const NeonCompetition& c : file.competitions) ...
//
// Layout: UTF-8 without a byte-order mark, lines ended by CR LF, LF or CR. The first line is
// "TURNIER" (version 1) or a word, a blank and the version number. Then header lines, the
// organiser record, three ignored lines and the sections, each ended by an empty line and two
// ignored lines. Records are lines of fields separated by "|", without quoting; the last field
// of most records is the rest of the line, which may hold further "|".

// An amount as written in the file: "12,50" and "12.50" are both {1250, 2}.
struct NeonAmount {
    std::int64_t units = 0;
    int decimals = 0;
    double toDouble() const;
    bool operator==(const NeonAmount&) const = default;
};

struct NeonOrganiser {
    int line = 0;
    QString vereinsnummer, veranstalter, ansprechpartner, adresse, vnr, veranstort;
    QDate datumVon, datumBis; // invalid when the field is empty
};

struct NeonCompetition {
    int line = 0;
    int id = 0;
    std::optional<int> nummer, durchgang;
    QString titel;
    QDate datum;
    QString regelwerk; // "LPO" for the national rules
    std::optional<NeonAmount> nenngeld, lkabgabe;
    QString lkabgabeInkl;       // "1", "0" or empty
    QString nenngeldBeiNennung; // at most one character, stored as it is
    bool istLpo() const { return regelwerk == QLatin1String("LPO"); }
};

struct NeonHorse {
    int line = 0;
    int id = 0;
    QString name, verein, besitzer;
    std::optional<int> age;
    QString geschl, farbe;
    std::optional<int> kopfnummer;
    QString fnNummer, feiNr, chipNr1, chipNr2, landesverband;
    QString ersatz;
    // BETRIEBSNAME, BETRIEBSNR, BETRIEBSSTRASSE, BETRIEBSHAUSNR, BETRIEBSPLZ, BETRIEBSORT
    std::array<QString, 6> betrieb;
    // HALTERNAME, HALTERVORNAME, HALTERSTRASSE, HALTERHAUSNR, HALTERPLZ, HALTERORT,
    // HALTERTELEFON, HALTERMOBIL, HALTEREMAIL
    std::array<QString, 9> halter;
    // Text that is no integer gives none: the federation leaves these half filled.
    std::optional<std::int64_t> halterPersonenNr, nennerPersonenNr;
    QString nennerName, nennerVorname;
};

struct NeonLunger {
    int line = 0;
    std::int64_t id = 0; // also the person number
    QString name, verein, ersatz;
};

struct NeonFeeItem {
    int line = 0;
    QString fnid, bezeichnung;
    std::optional<NeonAmount> betrag;
};

// Entry kinds as ART_ID.
enum NeonArt { NeonGruppe = 1, NeonEinzel = 2, NeonDoppel = 3 };

struct NeonParticipant {
    int line = 0;
    int art = NeonGruppe;
    // Version 1: the file's key; from version 2 on groups and individuals use their federation
    // number as key, pairs have none (the database gives it).
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> fnNummer, fnNummer2;
    QString gruppe, name, vorname, verein, name2, vorname2, verein2, geschlecht, gebjahr;
    QString lk; // as in the file; the import translates codes and stores none for pairs
    QString landesverband;
    std::optional<std::int64_t> fnNummerAp;
    QString ansprechpartner, telefon, handy, email;
    std::optional<NeonAmount> gezahlt; // version 2 and later
    QString bemerkung;
};

struct NeonMember {
    QString name, vorname, jahrgang;
    std::optional<std::int64_t> fnNummer; // version 2 and later
};

struct NeonEntry {
    int line = 0;
    int art = NeonGruppe;
    int pruefungId = 0;
    std::optional<std::int64_t> datenId;              // every kind in version 1, groups and individuals later
    std::optional<std::int64_t> fnNummer1, fnNummer2; // pairs from version 2 on
    // Version 2 and later: keys into the horse and lunger sections; none when empty.
    std::optional<std::int64_t> longenfuehrerId;
    std::optional<int> pferdId;
    // Version 1: lungers and horses by number and name, matched against the tournament's lists.
    QString lfNummer, lfName, ersatzLfNummer, ersatzLfName;
    QString pferdName, pferdFn, ersatzPferdName, ersatzPferdFn;
    // Groups.
    std::optional<int> voltis;
    std::array<NeonMember, 12> members;
};

struct NeonFee {
    int line = 0;
    int art = NeonGruppe;
    std::optional<std::int64_t> datenId;              // groups and individuals
    std::optional<std::int64_t> fnNummer1, fnNummer2; // pairs
    QString fnid;
    std::optional<int> anzahl;
    std::optional<NeonAmount> preis;
};

// A line longer than the reader takes; its end is not read.
struct NeonCutLine {
    int line = 0;
    int length = 0; // characters of the whole line
};

struct NeonFile {
    int version = 0;
    NeonOrganiser organiser;
    QList<NeonCompetition> competitions;
    QList<NeonHorse> horses;
    QList<NeonLunger> lungers;
    QList<NeonFeeItem> feeItems;
    // Indexed by ART_ID - 1: groups, individual vaulters, pas de deux.
    std::array<QList<NeonParticipant>, 3> participants;
    std::array<QList<NeonEntry>, 3> entries;
    std::array<QList<NeonFee>, 3> fees;
    QList<NeonCutLine> cutLines;
};

// Malformed input; what() is the message for the user and names the line.
class NeonFormatError : public std::runtime_error {
public:
    NeonFormatError(int line, const QString& message);
    int line() const { return m_line; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_line;
};

class NeonReader {
public:
    // Characters of a line the reader takes; the rest of a longer line is cut and reported.
    static constexpr int MaxLineLength = 4096;
    // The largest file the import reads; a real entry file is well under a megabyte.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    // Reads a whole file; throws NeonFormatError on malformed input.
    static NeonFile read(const QByteArray& bytes);

    // The field reader over one record line: the text before the next "|" (or the whole rest
    // when there is none), trimmed of blanks and control characters; with remove that text and
    // its "|" are dropped from the line, without it the next call returns the same field.
    static QString NextNeonField(QString& line, bool remove);
};
