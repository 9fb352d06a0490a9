/*
 * Turns the bytes of a NeOn interface file into a NeonFile, or throws a NeonFormatError that names
 * the line and often the field. Bytes are split and decoded line by line, the parser walks the
 * sections in their fixed order, and a cursor over one line hands out the fields separated by "|".
 * Position is the state that everything shares: the sections carry no names that are checked, so
 * each line dropped and each field read has to match the layout of the file's version. Version 1
 * and later versions differ in header length, in sections and in fields. A failure anywhere ends
 * the whole read, so the caller gets a complete result or an exception.
 */
#include "administration/NeonReader.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {

// Shortens file text for messages: up to 40 UTF-16 units are shown whole, longer text becomes its
// first 40 and an ellipsis, so a damaged line cannot flood a dialog.
QString quoted(const QString& text)
{
    constexpr int shown = 40;
    return QStringLiteral("„%1“").arg(text.size() > shown ? text.left(shown) + QStringLiteral("…") : text);
}

// Blanks and control characters at both ends go, as the entry system pads its fields.
QString trimmed(const QString& text)
{
    // The two indexes close in from both ends. For text made of blanks alone, from reaches to, the
    // second loop stops at once and the result is empty. The bound 0x20 also takes tabs and other
    // control characters but leaves a non-breaking space (0xA0) in place.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

// Accepts the ASCII digits alone, where QChar::isDigit would also pass digits of other scripts.
// Empty text counts as no number, which is what makes a lone sign fail in the callers.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A whole number with an optional sign. The digits are checked first because toLongLong alone
// would tolerate surrounding white space; a value beyond 64 bits then fails in the conversion and
// gives nullopt just like text does.
std::optional<std::int64_t> toInt64(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1);
    if (!allDigits(digits))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Digits with at most one "." or "," as the decimal separator; no thousands separator.
std::optional<NeonAmount> toAmount(const QString& text)
{
    QStringView body(text);
    bool negative = false;
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+'))) {
        negative = body.front() == QLatin1Char('-');
        body = body.mid(1);
    }
    // The comma is looked for first, so with both characters present the point lands in a part
    // that must be digits and the amount is refused: "1.234,50" splits into "1.234" and "50", and
    // "1.234" fails.
    qsizetype sep = body.indexOf(QLatin1Char(','));
    if (sep < 0)
        sep = body.indexOf(QLatin1Char('.'));
    QStringView whole = sep < 0 ? body : body.left(sep);
    QStringView fraction = sep < 0 ? QStringView() : body.mid(sep + 1);
    // One side may be missing, not both: ",5" is 5 units with 1 decimal and "5," is 5 units with
    // none, while "," or a lone sign gives nullopt.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if ((!whole.isEmpty() && !allDigits(whole)) || (!fraction.isEmpty() && !allDigits(fraction)))
        return std::nullopt;
    // Eighteen digits stay below the limit of a signed 64-bit integer (about 9.2e18), so the
    // conversion further down needs no overflow check.
    if (whole.size() + fraction.size() > 18)
        return std::nullopt;
    NeonAmount amount;
    // The amount stays exact as an integer and a scale: "-12,50" becomes units 1250 with 2
    // decimals and is then negated to -1250. Trailing zeros count as decimals.
    amount.decimals = int(fraction.size());
    const QString digits = whole.toString() + fraction.toString();
    amount.units = digits.toLongLong();
    if (negative)
        amount.units = -amount.units;
    return amount;
}

// "d.m.yyyy", day and month with one or two digits.
QDate toDate(const QString& text)
{
    // Splitting keeps empty parts, so "1..2024" has three parts and fails at the digit check
    // instead. The year needs four digits; "31.2.2024" passes the form, but QDate makes an invalid
    // date of it, which callers detect with isValid.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return {};
    for (const QString& p : parts)
        if (!allDigits(p))
            return {};
    return QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
}

// One record line and the position of the next field in it.
class Record {
public:
    Record(QString text, int line) : m_text(std::move(text)), m_line(line) {}

    int line() const { return m_line; }

    // Reports the field last handed out, so a value has to be checked right after it is read and
    // before the next field is taken. A peeked field has not been counted yet, hence the plus one:
    // peeking at the first field leaves m_field at 0 and the message says "Feld 1". Label and
    // message go into one arg call so that a "%2" or "%3" in text from the file is not replaced in
    // turn.
    [[noreturn]] void fail(const QString& label, const QString& message) const
    {
        const int field = m_peeked ? m_field + 1 : m_field;
        throw NeonFormatError(m_line, QStringLiteral("Feld %1 (%2): %3").arg(field).arg(label, message));
    }

    // The next field; a record that has no more fields is too short.
    QString text(const QString& label, bool remove = true)
    {
        // Without this check a short record would go on yielding empty fields, and missing data
        // would look like fields left blank.
        if (m_exhausted) {
            ++m_field;
            fail(label, QStringLiteral("fehlt, die Zeile hat zu wenige Felder"));
        }
        m_peeked = !remove;
        if (!remove)
            return NeonReader::NextNeonField(m_text, false);
        ++m_field;
        // Must be tested before the field is removed, since afterwards an empty rest could mean
        // either an empty last field or none. "a|" therefore gives "a" and then an empty field,
        // whereas "a" gives one field and the second read fails.
        if (!m_text.contains(QLatin1Char('|')))
            m_exhausted = true;
        return NeonReader::NextNeonField(m_text, true);
    }
    // The whole rest of the line after the fields read so far, untrimmed.
    QString rest(const QString& label)
    {
        // Takes bars as part of the value, so the last field of a record can contain "|". For a
        // date, flag or amount this also means that surplus fields make the value invalid instead
        // of being ignored.
        if (m_exhausted) {
            ++m_field;
            fail(label, QStringLiteral("fehlt, die Zeile hat zu wenige Felder"));
        }
        ++m_field;
        m_peeked = false;
        m_exhausted = true;
        return std::exchange(m_text, QString());
    }

    // Empty text is an absent value and gives nullopt; text that is there but is no number ends
    // the read. The converters below follow the same split between empty and wrong.
    std::optional<std::int64_t> int64(const QString& label, const QString& value)
    {
        const QString t = trimmed(value);
        if (t.isEmpty())
            return std::nullopt;
        const auto v = toInt64(t);
        if (!v)
            fail(label, quoted(t) + QStringLiteral(" ist keine ganze Zahl."));
        return v;
    }
    // Converts by way of 64 bits so that the message can tell the two cases apart: "3000000000" is
    // a valid whole number but is refused as too large, "3x" is refused as no number.
    std::optional<int> int32(const QString& label, const QString& value)
    {
        const auto v = int64(label, value);
        if (v && (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()))
            fail(label, quoted(trimmed(value)) + QStringLiteral(" ist zu groß."));
        return v ? std::optional<int>(int(*v)) : std::nullopt;
    }
    // A key is required: here empty text is an error too, because other records refer to the row
    // by this value.
    int key32(const QString& label, const QString& value)
    {
        const auto v = int32(label, value);
        if (!v)
            fail(label, QStringLiteral("Der Schlüssel fehlt."));
        return *v;
    }
    std::int64_t key64(const QString& label, const QString& value)
    {
        const auto v = int64(label, value);
        if (!v)
            fail(label, QStringLiteral("Der Schlüssel fehlt."));
        return *v;
    }
    std::optional<NeonAmount> amount(const QString& label, const QString& value)
    {
        const QString t = trimmed(value);
        if (t.isEmpty())
            return std::nullopt;
        const auto v = toAmount(t);
        if (!v)
            fail(label, quoted(t) + QStringLiteral(" ist kein Betrag."));
        return v;
    }
    QDate date(const QString& label, const QString& value)
    {
        const QString t = trimmed(value);
        if (t.isEmpty())
            return {};
        const QDate d = toDate(t);
        if (!d.isValid())
            fail(label, quoted(t) + QStringLiteral(" ist kein Datum (TT.MM.JJJJ)."));
        return d;
    }
    // Passes the text on instead of a bool, so that an empty flag stays distinguishable from "0".
    QString flag(const QString& label, const QString& value)
    {
        const QString t = trimmed(value);
        if (!t.isEmpty() && t != QLatin1String("0") && t != QLatin1String("1"))
            fail(label, quoted(t) + QStringLiteral(" ist kein Kennzeichen (0 oder 1)."));
        return t;
    }
    // Numbers the federation leaves half filled: text that is no integer gives none.
    static std::optional<std::int64_t> lenientInt64(const QString& value) { return toInt64(trimmed(value)); }

private:
    QString m_text;
    int m_line;
    int m_field = 0;
    bool m_exhausted = false;
    bool m_peeked = false; // the last field was read without being removed
};

// The file's lines, each decoded and checked when the reader reaches it; past the end it yields
// empty lines. Only the current line is held as text: a file of millions of short lines must not
// become millions of strings.
class Lines {
public:
    // Decodes the first line at once, so constructing the object can already throw. The list of
    // cut lines belongs to the caller and has to outlive this object.
    Lines(const QByteArray& bytes, QList<NeonCutLine>& cutLines) : m_bytes(bytes), m_cutLines(cutLines)
    {
        decode();
    }

    // The start offset decides, not the text: an empty line in the middle of the file and the
    // state past the end both have an empty current line.
    bool atEnd() const { return m_start >= m_bytes.size(); }
    // The current line is the file's last one and has no line break: the file was cut inside it,
    // and a record read from it may have lost its end.
    bool cutInside() const { return !atEnd() && !m_ended; }
    // Past the end: the line after the last one.
    int number() const { return m_number; }
    const QString& current() const { return m_current; }
    // Each line stepped onto is decoded and checked, including those that are skipped. At the end
    // of the file it stops silently, so a fixed count such as 4 may be asked for near the end, and
    // the line number stays one past the last line.
    void drop(int count = 1)
    {
        for (int i = 0; i < count && !atEnd(); ++i) {
            m_start = m_next;
            ++m_number;
            decode();
        }
    }
    // The lines after the last one read are checked too: nothing of a file that is not a NeOn
    // file may pass because it stands behind the sections.
    void checkRest()
    {
        while (!atEnd())
            drop();
    }

private:
    // Splits on CR LF, LF and CR; a final line end starts no further line.
    void decode()
    {
        m_current.clear();
        if (atEnd())
            return;
        const qsizetype n = m_bytes.size();
        qsizetype end = m_start;
        while (end < n && m_bytes.at(end) != '\r' && m_bytes.at(end) != '\n')
            ++end;
        m_ended = end < n;
        // Steps over two bytes for CR LF and one for a single CR or LF. For "A\r\nB" the first
        // line ends at 1 and the next starts at 3; B has no break behind it, so m_next becomes 4,
        // the size, and m_ended is false.
        m_next = end < n && m_bytes.at(end) == '\r' && end + 1 < n && m_bytes.at(end + 1) == '\n' ? end + 2
                 : end < n                                                                        ? end + 1
                                                                                                  : end;
        const QByteArrayView b(m_bytes.constData() + m_start, end - m_start);
        // A zero byte is valid UTF-8 and would get past the decoder, so binary data has to be
        // caught before decoding.
        if (b.contains('\0'))
            throw NeonFormatError(m_number, QStringLiteral("Die Zeile enthält Binärdaten; dies ist keine "
                                                           "NeOn-Schnittstellendatei."));
        // A fresh stateless decoder for each line keeps one line from influencing the next, and a
        // multi-byte character left incomplete at the end of the line counts as an error instead
        // of being held back for more input.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        m_current = decoder.decode(b);
        if (decoder.hasError())
            throw NeonFormatError(m_number,
                                  QStringLiteral("Die Zeile ist kein gültiges UTF-8 (vermutlich eine "
                                                 "ältere Zeichenkodierung wie Windows-1252). Bitte "
                                                 "laden Sie die Datei erneut aus NeOn herunter."));
        // An overlong line is cut, not refused. Its number and full length in UTF-16 units are
        // noted before the cut, and the record is then parsed from what is left, so it may still
        // fail for missing fields.
        if (m_current.size() > NeonReader::MaxLineLength) {
            m_cutLines << NeonCutLine{m_number, int(m_current.size())};
            // If the last unit kept is the first half of a surrogate pair, its partner lies beyond
            // the limit; keeping one unit less avoids leaving half a character.
            qsizetype keep = NeonReader::MaxLineLength;
            if (m_current.at(keep - 1).isHighSurrogate())
                --keep;
            m_current.truncate(keep);
        }
    }

    const QByteArray m_bytes;
    QList<NeonCutLine>& m_cutLines;
    qsizetype m_start = 0; // where the current line begins
    qsizetype m_next = 0;  // where the next one begins
    int m_number = 1;
    QString m_current;
    bool m_ended = false; // a line break follows the current line
};

// Walks the lines once from top to bottom and fills the file passed in. It keeps no state beyond
// the two references; the position is in the lines and the version in the file, so the version has
// to be set before a section is read.
class Parser {
public:
    Parser(Lines& lines, NeonFile& file) : m_lines(lines), m_file(file) {}

    void run();

private:
    // Calls perRecord for each line of the section and drops the gap after it. Past the end of
    // the file the lines are empty: a section that runs to the end of the file ends there, and the
    // sections after it are empty.
    template <typename F> void section(F perRecord)
    {
        while (!m_lines.current().isEmpty()) {
            perRecord(record());
            m_lines.drop();
        }
        m_lines.drop(3);
    }
    // The current line as a record; a line the file was cut inside is refused, as its fields may
    // have lost their end.
    Record record() const
    {
        if (m_lines.cutInside())
            throw NeonFormatError(
                m_lines.number(),
                QStringLiteral("Die Datei endet mitten in der Zeile; sie ist unvollständig."));
        return Record(m_lines.current(), m_lines.number());
    }

    void organiser(Record& r);
    NeonCompetition competition(Record& r);
    NeonHorse horse(Record& r);
    NeonLunger lunger(Record& r);
    NeonFeeItem feeItem(Record& r);
    NeonParticipant participant(Record& r, int art);
    NeonEntry entry(Record& r, int art);
    NeonFee fee(Record& r, int art);

    bool v2() const { return m_file.version >= 2; }

    Lines& m_lines;
    NeonFile& m_file;
};

void Parser::run()
{
    // Version line, then the header lines up to the organiser record.
    const QString first = m_lines.current();
    if (first == QLatin1String("TURNIER")) {
        m_file.version = 1;
        m_lines.drop(2);
    }
    else {
        const qsizetype blank = first.indexOf(QLatin1Char(' '));
        // Everything after the first blank has to be the number, since the line is not trimmed; a
        // second word or a trailing blank is refused. An empty file also ends up here, as its
        // first line is empty.
        const auto n = blank > 0 ? toInt64(first.mid(blank + 1)) : std::nullopt;
        if (!n || *n < 2 || *n > 9999)
            throw NeonFormatError(1, QStringLiteral("%1 ist keine Versionszeile einer NeOn-Datei (erwartet "
                                                    "„TURNIER“ oder ein Wort, ein Leerzeichen und die "
                                                    "Versionsnummer ab 2).")
                                         .arg(quoted(first)));
        m_file.version = int(*n);
        m_lines.drop(4);
    }
    // Past the end the current line is empty, and the organiser would otherwise fail with a
    // misleading message about a missing field.
    if (m_lines.atEnd())
        throw NeonFormatError(m_lines.number(), QStringLiteral("Die Datei endet vor dem Veranstalter."));
    Record org = record();
    organiser(org);
    m_lines.drop(4);

    section([&](Record r) { m_file.competitions << competition(r); });
    // Version 1 has no such sections; its entries carry horse and lunger as text instead. Reading
    // them regardless would shift every section that follows.
    if (v2()) {
        section([&](Record r) { m_file.horses << horse(r); });
        section([&](Record r) { m_file.lungers << lunger(r); });
        section([&](Record r) { m_file.feeItems << feeItem(r); });
    }
    // For each kind the participants come before their entries and fees, and the results go to
    // slot art - 1 of the arrays. No check is made here that the keys in entries and fees exist.
    for (int art = NeonGruppe; art <= NeonDoppel; ++art) {
        const int i = art - 1;
        section([&](Record r) { m_file.participants[i] << participant(r, art); });
        section([&](Record r) { m_file.entries[i] << entry(r, art); });
        if (v2())
            section([&](Record r) { m_file.fees[i] << fee(r, art); });
    }
}

// The last day takes the rest of the line, so a further field after it makes the date invalid and
// the record is refused.
void Parser::organiser(Record& r)
{
    NeonOrganiser& o = m_file.organiser;
    o.line = r.line();
    o.vereinsnummer = r.text(QStringLiteral("Vereinsnummer"));
    o.veranstalter = r.text(QStringLiteral("Veranstalter"));
    o.ansprechpartner = r.text(QStringLiteral("Ansprechpartner"));
    o.adresse = r.text(QStringLiteral("Adresse"));
    o.vnr = r.text(QStringLiteral("Veranstaltungsnummer"));
    o.veranstort = r.text(QStringLiteral("Veranstaltungsort"));
    o.datumVon = r.date(QStringLiteral("erster Tag"), r.text(QStringLiteral("erster Tag")));
    o.datumBis = r.date(QStringLiteral("letzter Tag"), r.rest(QStringLiteral("letzter Tag")));
}

NeonCompetition Parser::competition(Record& r)
{
    NeonCompetition c;
    c.line = r.line();
    const QString key = QStringLiteral("Prüfungsschlüssel");
    c.id = r.key32(key, r.text(key));
    const QString nr = QStringLiteral("Prüfungsnummer");
    c.nummer = r.int32(nr, r.text(nr));
    const QString dg = QStringLiteral("Durchgang");
    c.durchgang = r.int32(dg, r.text(dg));
    c.titel = r.text(QStringLiteral("Titel"));
    const QString day = QStringLiteral("Datum");
    c.datum = r.date(day, r.text(day));
    c.regelwerk = r.text(QStringLiteral("Regelwerk"));
    const QString fee = QStringLiteral("Nenngeld");
    c.nenngeld = r.amount(fee, r.text(fee));
    const QString levy = QStringLiteral("LK-Abgabe");
    c.lkabgabe = r.amount(levy, r.text(levy));
    const QString incl = QStringLiteral("LK-Abgabe inklusive");
    c.lkabgabeInkl = r.flag(incl, r.text(incl));
    const QString last = QStringLiteral("Nenngeld bei Nennung");
    // The rest arrives untrimmed, and blanks are removed at the end alone: "J  " becomes "J", a
    // field of blanks becomes empty, but " J" keeps its leading blank and is refused as longer
    // than one character.
    QString rest = r.rest(last);
    while (rest.endsWith(QLatin1Char(' ')))
        rest.chop(1);
    if (rest.size() > 1)
        r.fail(last, quoted(rest) + QStringLiteral(" ist länger als ein Zeichen."));
    c.nenngeldBeiNennung = rest;
    return c;
}

NeonHorse Parser::horse(Record& r)
{
    NeonHorse h;
    h.line = r.line();
    const QString key = QStringLiteral("Pferdeschlüssel");
    h.id = r.key32(key, r.text(key));
    h.name = r.text(QStringLiteral("Name"));
    h.verein = r.text(QStringLiteral("Verein"));
    h.besitzer = r.text(QStringLiteral("Besitzer"));
    const QString age = QStringLiteral("Alter");
    h.age = r.int32(age, r.text(age));
    h.geschl = r.text(QStringLiteral("Geschlecht"));
    h.farbe = r.text(QStringLiteral("Farbe"));
    const QString kopf = QStringLiteral("Kopfnummer");
    h.kopfnummer = r.int32(kopf, r.text(kopf));
    h.fnNummer = r.text(QStringLiteral("Eintragungsnummer"));
    h.feiNr = r.text(QStringLiteral("FEI-Nummer"));
    h.chipNr1 = r.text(QStringLiteral("Chipnummer 1"));
    h.chipNr2 = r.text(QStringLiteral("Chipnummer 2"));
    h.landesverband = r.text(QStringLiteral("Landesverband"));
    const QString ersatz = QStringLiteral("Ersatzpferd");
    h.ersatz = r.flag(ersatz, r.text(ersatz));
    // Reads one field per array element, so the array lengths are part of the file layout:
    // changing one would shift the fields behind it.
    for (QString& s : h.betrieb)
        s = r.text(QStringLiteral("Betrieb"));
    for (QString& s : h.halter)
        s = r.text(QStringLiteral("Halter"));
    // A malformed person number is dropped here without an error, unlike the key or the age, where
    // the same text would end the read.
    h.halterPersonenNr = Record::lenientInt64(r.text(QStringLiteral("Personennr. des Halters")));
    h.nennerPersonenNr = Record::lenientInt64(r.text(QStringLiteral("Personennr. des Nennenden")));
    h.nennerName = r.text(QStringLiteral("Name des Nennenden"));
    h.nennerVorname = trimmed(r.rest(QStringLiteral("Vorname des Nennenden")));
    return h;
}

// The person number is a required 64-bit key. The flag takes the rest of the line, so extra fields
// fail the check for 0 or 1.
NeonLunger Parser::lunger(Record& r)
{
    NeonLunger l;
    l.line = r.line();
    const QString key = QStringLiteral("Personennummer");
    l.id = r.key64(key, r.text(key));
    l.name = r.text(QStringLiteral("Name"));
    l.verein = r.text(QStringLiteral("Verein"));
    const QString ersatz = QStringLiteral("Ersatzlongenführer");
    l.ersatz = r.flag(ersatz, r.rest(ersatz));
    return l;
}

NeonFeeItem Parser::feeItem(Record& r)
{
    NeonFeeItem k;
    k.line = r.line();
    k.fnid = r.text(QStringLiteral("Code"));
    k.bezeichnung = r.text(QStringLiteral("Bezeichnung"));
    const QString price = QStringLiteral("Preis");
    k.betrag = r.amount(price, r.rest(price));
    return k;
}

NeonParticipant Parser::participant(Record& r, int art)
{
    NeonParticipant p;
    p.line = r.line();
    p.art = art;
    const QString key = QStringLiteral("Teilnehmerschlüssel");
    const QString fn = QStringLiteral("FN-Nummer");
    // Version 1 has a key field of its own in front. Later versions do not: for groups and singles
    // the FN number serves as the key, so it is peeked at here and read again below as the number
    // itself. That makes it mandatory for those two kinds. Pairs keep the default id and are told
    // apart by their two FN numbers.
    if (!v2())
        p.id = r.key64(key, r.text(key));
    else if (art != NeonDoppel)
        p.id = r.key64(fn, r.text(fn, false));
    p.fnNummer = r.int64(fn, r.text(fn));
    switch (art) {
    case NeonGruppe:
        p.gruppe = r.text(QStringLiteral("Gruppe"));
        p.verein = r.text(QStringLiteral("Verein"));
        p.lk = r.text(QStringLiteral("Leistungsklasse"));
        break;
    case NeonEinzel:
        p.name = r.text(QStringLiteral("Name"));
        p.vorname = r.text(QStringLiteral("Vorname"));
        p.verein = r.text(QStringLiteral("Verein"));
        p.geschlecht = r.text(QStringLiteral("Geschlecht"));
        p.gebjahr = r.text(QStringLiteral("Jahrgang"));
        p.lk = r.text(QStringLiteral("Leistungsklasse"));
        break;
    default: {
        p.name = r.text(QStringLiteral("Name"));
        p.vorname = r.text(QStringLiteral("Vorname"));
        p.verein = r.text(QStringLiteral("Verein"));
        const QString fn2 = QStringLiteral("FN-Nummer 2");
        p.fnNummer2 = r.int64(fn2, r.text(fn2));
        p.name2 = r.text(QStringLiteral("Name 2"));
        p.vorname2 = r.text(QStringLiteral("Vorname 2"));
        p.verein2 = r.text(QStringLiteral("Verein 2"));
        p.lk = r.text(QStringLiteral("Leistungsklasse")); // the import does not store it for pairs
        break;
    }
    }
    p.landesverband = r.text(QStringLiteral("Landesverband"));
    const QString ap = QStringLiteral("FN-Nummer Ansprechpartner");
    p.fnNummerAp = r.int64(ap, r.text(ap));
    p.ansprechpartner = r.text(QStringLiteral("Ansprechpartner"));
    p.telefon = r.text(QStringLiteral("Telefon"));
    p.handy = r.text(QStringLiteral("Handy"));
    p.email = r.text(QStringLiteral("E-Mail"));
    // The paid amount exists from version 2 on and sits before the remark, so the test must stay
    // at this place in the field order.
    if (v2()) {
        const QString paid = QStringLiteral("bezahlt");
        p.gezahlt = r.amount(paid, r.text(paid));
    }
    // A free remark may contain bars; taking the rest keeps them, and blanks at its ends stay as
    // well.
    p.bemerkung = r.rest(QStringLiteral("Bemerkung"));
    return p;
}

NeonEntry Parser::entry(Record& r, int art)
{
    NeonEntry e;
    e.line = r.line();
    e.art = art;
    const QString pr = QStringLiteral("Prüfungsschlüssel");
    e.pruefungId = r.key32(pr, r.text(pr));
    // Names the participant in the way the participant record does: pairs by two FN numbers from
    // version 2 on, everything else by one required key.
    if (v2() && art == NeonDoppel) {
        const QString fn1 = QStringLiteral("FN-Nummer 1");
        const QString fn2 = QStringLiteral("FN-Nummer 2");
        e.fnNummer1 = r.int64(fn1, r.text(fn1));
        e.fnNummer2 = r.int64(fn2, r.text(fn2));
    }
    else {
        const QString tn = QStringLiteral("Teilnehmerschlüssel");
        e.datenId = r.key64(tn, r.text(tn));
    }
    // From version 2 on, horse and lunger are numbers that may be empty. Version 1 writes them out
    // as eight text fields, replacements included.
    if (v2()) {
        const QString lf = QStringLiteral("Longenführer");
        e.longenfuehrerId = r.int64(lf, r.text(lf));
        const QString horse = QStringLiteral("Pferd");
        e.pferdId = r.int32(horse, r.text(horse));
    }
    else {
        e.lfNummer = r.text(QStringLiteral("Personennr. Longenführer"));
        e.lfName = r.text(QStringLiteral("Longenführer"));
        e.ersatzLfNummer = r.text(QStringLiteral("Personennr. Ersatzlongenführer"));
        e.ersatzLfName = r.text(QStringLiteral("Ersatzlongenführer"));
        e.pferdName = r.text(QStringLiteral("Pferd"));
        e.pferdFn = r.text(QStringLiteral("Eintragungsnr. Pferd"));
        e.ersatzPferdName = r.text(QStringLiteral("Ersatzpferd"));
        e.ersatzPferdFn = r.text(QStringLiteral("Eintragungsnr. Ersatzpferd"));
    }
    // Singles and pairs end here; whatever else stands in their line is not looked at.
    if (art != NeonGruppe)
        return e;
    // These six fields are read and discarded to bring the cursor to the member count.
    if (!v2())
        for (int i = 0; i < 6; ++i)
            r.text(QStringLiteral("ohne Bedeutung"));
    const QString count = QStringLiteral("Anzahl Voltigierer");
    e.voltis = r.int32(count, r.text(count));
    // The loop runs over the whole member array, not up to the count read before it, so a line
    // must supply the fields of unused places too, if only as empty ones. A place takes three
    // fields in version 1 and four from version 2 on.
    for (NeonMember& m : e.members) {
        m.name = r.text(QStringLiteral("Name"));
        m.vorname = r.text(QStringLiteral("Vorname"));
        m.jahrgang = r.text(QStringLiteral("Jahrgang"));
        if (v2()) {
            const QString fn = QStringLiteral("FN-Nummer");
            m.fnNummer = r.int64(fn, r.text(fn));
        }
    }
    return e;
}

// Needs no version test, because run calls it from version 2 on only. The participant is named as
// in the entries, by two numbers for a pair and by a required key otherwise.
NeonFee Parser::fee(Record& r, int art)
{
    NeonFee f;
    f.line = r.line();
    f.art = art;
    if (art == NeonDoppel) {
        const QString fn1 = QStringLiteral("FN-Nummer 1");
        const QString fn2 = QStringLiteral("FN-Nummer 2");
        f.fnNummer1 = r.int64(fn1, r.text(fn1));
        f.fnNummer2 = r.int64(fn2, r.text(fn2));
    }
    else {
        const QString tn = QStringLiteral("Teilnehmerschlüssel");
        f.datenId = r.key64(tn, r.text(tn));
    }
    f.fnid = r.text(QStringLiteral("Code"));
    const QString count = QStringLiteral("Anzahl");
    f.anzahl = r.int32(count, r.text(count));
    const QString price = QStringLiteral("Preis");
    f.preis = r.amount(price, r.rest(price));
    return f;
}

} // namespace

// Scales the stored integer back: 1250 units with 2 decimals give 12.5. The result is a binary
// approximation, so exact sums and comparisons belong on units and decimals.
double NeonAmount::toDouble() const
{
    return double(units) / std::pow(10.0, decimals);
}

// The message is filled in last, so a "%1" quoted from the file stays as it is. The text is stored
// as UTF-8, which what() returns, and the line number is also kept separately.
NeonFormatError::NeonFormatError(int line, const QString& message)
    : std::runtime_error(QStringLiteral("Zeile %1: %2").arg(line).arg(message).toStdString()), m_line(line)
{
}

// Returns the trimmed text up to the next bar and, if asked, cuts it and the bar off the caller's
// line: "a | b" yields "a" and leaves " b". Without a bar the whole line is the field and an empty
// line is left, which looks the same as a line with nothing more to read; the record class keeps
// its own end mark for that reason.
QString NeonReader::NextNeonField(QString& line, bool remove)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    const QString field = trimmed(bar < 0 ? line : line.left(bar));
    if (remove)
        line = bar < 0 ? QString() : line.mid(bar + 1);
    return field;
}

NeonFile NeonReader::read(const QByteArray& bytes)
{
    // The byte order marks are tested on the raw bytes before any decoding. Later, UTF-16 would be
    // reported as a wrong character encoding or as binary data, which would mislead the user.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        throw NeonFormatError(1, QStringLiteral("Die Datei beginnt mit einer Byte-Order-Markierung (BOM). "
                                                "Erwartet wird UTF-8 ohne BOM, wie es NeOn schreibt."));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw NeonFormatError(1, QStringLiteral("Die Datei ist in UTF-16 geschrieben. Erwartet wird UTF-8."));

    // The file has to exist before the line reader, which writes cut lines straight into it.
    // Checking the rest comes last, so that faults in the sections are reported before faults
    // behind them.
    NeonFile file;
    Lines reader(bytes, file.cutLines);
    Parser(reader, file).run();
    reader.checkRest();
    return file;
}
