/*
 * Feeds files, as bytes, to NeonReader::read and compares the records, or the error, that come
 * out. The input has three sources: stored fixtures for versions 1 and 3, NeonGenerator with
 * NeonWriter for versions 1 and 2, and a minimal version-2 list of lines that tests alter at a
 * known index before join turns it into bytes. Index n of that list is line n + 1 of the file, and
 * the expected error lines rest on this. In participants, entries and fees, index 0 holds groups,
 * 1 individuals and 2 pairs. The tests share no state.
 */
#include "administration/NeonReader.h"
#include "NeonFixture.h"
#include "NeonWriter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A small version-2 file built line by line, to break on purpose.
QList<QByteArray> smallV2Lines()
{
    return {"NEON 2",
            "h2",
            "h3",
            "h4",
            "1|Verein|AP|Adresse|325001|Ort|07.06.2025|08.06.2025",
            "x",
            "x",
            "x",
            "100|1|1|Einzel Kl.L|07.06.2025|LPO|20,00|1,00|0|1",
            "",
            "x",
            "x",
            "", // horses
            "x",
            "x",
            "", // lungers
            "x",
            "x",
            "", // fee items
            "x",
            "x",
            "", // groups
            "x",
            "x",
            "", // group entries
            "x",
            "x",
            "", // group fees
            "x",
            "x",
            "10000002|Schäfer|Lea|RV|W|2004|1|NS||||||0|", // individuals: line 31
            "",
            "x",
            "x",
            "100|10000002||", // individual entries: line 35
            "",
            "x",
            "x",
            "", // individual fees
            "x",
            "x",
            "", // pairs
            "x",
            "x",
            "", // pair entries
            "x",
            "x",
            "", // pair fees
            "x",
            "x"};
}

// The last line gets its CR LF as well, so joined input never ends inside a line. Tests that need
// a cut ending chop these two bytes or append text afterwards.
QByteArray join(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

TEST(NeonReader, Version1FileGivesEveryRecordWithItsValues)
{
    const NeonFile f = NeonReader::read(neonFixture("turnier_v1.dat"));
    EXPECT_EQ(f.version, 1);
    EXPECT_EQ(f.organiser.veranstalter, QStringLiteral("RV Lindenhof e.V."));
    EXPECT_EQ(f.organiser.vnr, QStringLiteral("319123"));
    EXPECT_EQ(f.organiser.datumBis, QDate(2025, 6, 8));
    // The size checks use ASSERT so that a wrong count stops the test before an index below runs
    // past the end of the list.
    ASSERT_EQ(f.competitions.size(), 3);
    // An amount is held as its digits without separator plus the number of decimals: 60.00 is
    // {6000, 2}, while 30 without decimals is {30, 0}.
    EXPECT_EQ(f.competitions[0].nenngeld, (NeonAmount{6000, 2}));
    EXPECT_EQ(f.competitions[1].nenngeld, (NeonAmount{2500, 2})) << "'.' and ',' are both separators";
    EXPECT_EQ(f.competitions[2].nenngeld, (NeonAmount{30, 0}));
    EXPECT_TRUE(f.competitions[1].istLpo());
    EXPECT_TRUE(f.horses.isEmpty() && f.lungers.isEmpty() && f.feeItems.isEmpty());

    ASSERT_EQ(f.participants[0].size(), 1);
    EXPECT_EQ(f.participants[0][0].id, 11);
    // The '|' inside the text must not split it: as the last field, the comment takes whatever
    // remains of the line.
    EXPECT_EQ(f.participants[0][0].bemerkung, QStringLiteral("Bus kommt | spät"))
        << "the comment is the rest";
    ASSERT_EQ(f.entries[0].size(), 1);
    const NeonEntry& g = f.entries[0][0];
    EXPECT_EQ(g.lfNummer, QStringLiteral("7001"));
    EXPECT_EQ(g.ersatzLfName, QStringLiteral("Eva Ersatz"));
    EXPECT_EQ(g.ersatzPferdFn, QStringLiteral("DE 431000002"));
    EXPECT_EQ(g.voltis, 3);
    EXPECT_EQ(g.members[2].vorname, QStringLiteral("Cara"));
    EXPECT_EQ(g.members[2].jahrgang, QStringLiteral("2010"));
    // A missing number is an empty optional, not 0, so the check is for "no value".
    EXPECT_FALSE(g.members[2].fnNummer);

    ASSERT_EQ(f.participants[1].size(), 2);
    EXPECT_EQ(f.participants[1][1].fnNummer, 2147483648000LL) << "federation numbers above 2^31";
    // 3000000000 exceeds 2147483647, the largest signed 32-bit value, so the contact's number
    // needs 64 bits too.
    EXPECT_EQ(f.participants[1][1].fnNummerAp, 3000000000LL);
    EXPECT_EQ(f.entries[1][1].lfName, QStringLiteral("Otto Ohnenummer"));
    EXPECT_TRUE(f.entries[1][1].lfNummer.isEmpty());
    ASSERT_EQ(f.participants[2].size(), 1);
    EXPECT_EQ(f.participants[2][0].fnNummer2, 10000004);
    EXPECT_EQ(f.participants[2][0].vorname2, QStringLiteral("Mia"));
    EXPECT_EQ(f.entries[2][0].datenId, 31);
    EXPECT_TRUE(f.cutLines.isEmpty());
}

TEST(NeonReader, Version3IsReadLikeVersion2WithAllSections)
{
    const NeonFile f = NeonReader::read(neonFixture("turnier_v3.dat"));
    EXPECT_EQ(f.version, 3);
    EXPECT_EQ(f.organiser.datumVon, QDate(2025, 6, 7)) << "day and month may have one digit";
    ASSERT_EQ(f.competitions.size(), 4);
    EXPECT_EQ(f.competitions[3].regelwerk, QStringLiteral("WBO"));
    EXPECT_FALSE(f.competitions[3].istLpo());
    EXPECT_TRUE(f.competitions[3].nenngeldBeiNennung.isEmpty());

    ASSERT_EQ(f.horses.size(), 2);
    const NeonHorse& h = f.horses[0];
    EXPECT_EQ(h.id, 5);
    EXPECT_EQ(h.kopfnummer, 7);
    // The chip number is compared as text, unlike the numeric id and head number above.
    EXPECT_EQ(h.chipNr1, QStringLiteral("276000000000001"));
    EXPECT_EQ(h.betrieb[3], QStringLiteral("1a"));
    EXPECT_EQ(h.halter[8], QStringLiteral("h@example.org"));
    EXPECT_FALSE(h.halterPersonenNr) << "a keeper number that is no integer gives none";
    EXPECT_EQ(h.nennerPersonenNr, 6000000001LL);
    EXPECT_EQ(f.horses[1].nennerVorname, QStringLiteral("Karl")) << "the last field is trimmed";
    EXPECT_EQ(f.horses[1].ersatz, QStringLiteral("1"));

    ASSERT_EQ(f.lungers.size(), 2);
    EXPECT_EQ(f.lungers[1].id, 7000000002LL);
    EXPECT_EQ(f.lungers[1].ersatz, QStringLiteral("1"));
    ASSERT_EQ(f.feeItems.size(), 2);
    EXPECT_EQ(f.feeItems[1].betrag, (NeonAmount{55, 1}));

    const NeonParticipant& grp = f.participants[0][0];
    // In the version-1 fixture the id (11) is a value of its own; here id and fnNummer must be
    // equal.
    EXPECT_EQ(grp.id, 4000000001LL) << "the federation number is the key";
    EXPECT_EQ(grp.fnNummer, 4000000001LL);
    EXPECT_EQ(grp.lk, QStringLiteral("6"));
    EXPECT_EQ(grp.gezahlt, (NeonAmount{1000, 2}));
    const NeonEntry& ge = f.entries[0][0];
    EXPECT_EQ(ge.longenfuehrerId, 7000000001LL);
    EXPECT_EQ(ge.pferdId, 5);
    EXPECT_EQ(ge.voltis, 9);
    EXPECT_EQ(ge.members[0].fnNummer, 5000000001LL);
    EXPECT_FALSE(ge.members[1].fnNummer);
    EXPECT_EQ(f.fees[0][0].anzahl, 2);

    EXPECT_EQ(f.participants[1][1].bemerkung, QStringLiteral("Braucht Box | Nähe Halle | bitte"));
    EXPECT_FALSE(f.entries[1][1].longenfuehrerId) << "an empty key means none";
    EXPECT_FALSE(f.entries[1][1].pferdId);
    EXPECT_FALSE(f.participants[2][0].id) << "pairs get their key from the database";
    EXPECT_EQ(f.entries[2][0].fnNummer1, 10000003);
    EXPECT_EQ(f.entries[2][0].fnNummer2, 10000004);
    EXPECT_EQ(f.fees[2][0].preis, (NeonAmount{90, 0}));
}

TEST(NeonReader, WrittenFilesReadBackToTheSameValues)
{
    // Both versions, both decimal separators, a few seeds: write -> read -> write is stable.
    for (int version : {1, 2})
        for (quint32 seed : {1u, 2u, 3u})
            for (bool comma : {true, false}) {
                // Two versions, three seeds and two separators give 12 round trips.
                const NeonFile made = NeonGenerator::generate({12, 60, 150}, seed, version);
                const QByteArray bytes = NeonWriter::write(made, comma);
                const NeonFile read = NeonReader::read(bytes);
                // Comparing the written bytes covers whatever the writer puts out without listing
                // fields. A value that both reader and writer ignored would go unnoticed, which is
                // why the fixture tests above check values one by one.
                EXPECT_EQ(NeonWriter::write(read, comma), bytes) << version << " " << seed;
                // The count guards against a reader that loses entries; 150 is the number of
                // entries asked of the generator, spread over the three kinds.
                EXPECT_EQ(read.entries[0].size() + read.entries[1].size() + read.entries[2].size(), 150);
            }
}

TEST(NeonReader, EmptySectionsAndBlankRecords)
{
    // A section whose first line is empty has no records: the horses section follows.
    NeonFile f = NeonReader::read(join(smallV2Lines()));
    EXPECT_EQ(f.competitions.size(), 1);
    EXPECT_TRUE(f.horses.isEmpty());
    EXPECT_EQ(f.participants[1].size(), 1);
    EXPECT_EQ(f.participants[1][0].lk, QStringLiteral("1"));

    // A line of two blanks is a record, not the end of a section (and too short to be one).
    QList<QByteArray> lines = smallV2Lines();
    lines.insert(9, "  ");
    try {
        NeonReader::read(join(lines));
        // FAIL leaves the test at once. An exception of another type is not caught here and makes
        // the test fail through the framework.
        FAIL() << "a blank record must not pass";
    }
    catch (const NeonFormatError& e) {
        EXPECT_EQ(e.line(), 10);
    }
}

TEST(NeonReader, AFileThatEndsAfterASectionHasEmptySectionsAfterIt)
{
    // Past the end of the file the lines are empty: the section running there ends, and every
    // section after it is empty, whether the file ends before or after the ending empty line.
    const struct {
        const char* what;
        QList<QByteArray> lines;
        qsizetype competitions, individuals, entries;
    } cases[] = {
        {"after the competitions' records", smallV2Lines().mid(0, 9), 1, 0, 0},
        {"after the competitions' ending empty line", smallV2Lines().mid(0, 10), 1, 0, 0},
        {"after the individuals' records", smallV2Lines().mid(0, 31), 1, 1, 0},
        {"after the individual entries' records", smallV2Lines().mid(0, 35), 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure reported in this round of the loop.
        SCOPED_TRACE(c.what);
        const NeonFile f = NeonReader::read(join(c.lines));
        EXPECT_EQ(f.competitions.size(), c.competitions);
        EXPECT_EQ(f.participants[1].size(), c.individuals);
        EXPECT_EQ(f.entries[1].size(), c.entries);
        EXPECT_TRUE(f.horses.isEmpty());
        EXPECT_TRUE(f.participants[2].isEmpty());
    }
    // A last line without its line break was cut inside; an ignored line may lack it.
    QByteArray ignoredLast = join(smallV2Lines().mid(0, 12));
    ignoredLast.chop(2);
    EXPECT_EQ(NeonReader::read(ignoredLast).competitions.size(), 1);
}

TEST(NeonReader, LongLinesAreCutAndReported)
{
    QList<QByteArray> lines = smallV2Lines();
    // Counted in characters, not bytes: the "ä" in the name takes two bytes in UTF-8 but counts
    // once.
    const int before = int(QString::fromUtf8(lines[30]).size());
    // Fills the line up to exactly 5000 characters. It ends with '|', so the added text lands in
    // the last field, the comment.
    lines[30] += QByteArray(5000 - before, 'x');
    const NeonFile f = NeonReader::read(join(lines));
    ASSERT_EQ(f.cutLines.size(), 1);
    EXPECT_EQ(f.cutLines[0].line, 31);
    EXPECT_EQ(f.cutLines[0].length, 5000);
    // The earlier fields survive whole and the comment gets what is left of the limit after them.
    EXPECT_EQ(f.participants[1][0].bemerkung.size(), NeonReader::MaxLineLength - before);
}

TEST(NeonReader, MalformedInputNamesTheLine)
{
    // Replaces one line and keeps the line count, so an error there must be reported at index + 1.
    // The index has to be inside the list.
    auto with = [](int index, const QByteArray& text) {
        QList<QByteArray> l = smallV2Lines();
        l[index] = text;
        return join(l);
    };
    const QByteArray good = join(smallV2Lines());
    struct Case {
        const char* what;
        QByteArray bytes;
        int line;
        const char* says;
    };
    // Escapes such as "\xE4" stand in a literal of their own because the letters after them ("fe",
    // "E") are hex digits and would be read as part of the escape. Byte strings that contain zeros
    // are given an explicit length, since the plain constructor stops at the first zero.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + good, 1, "Byte-Order-Markierung"},
        {"UTF-16", QByteArray("\xFF\xFE", 2) + good, 1, "UTF-16"},
        {"legacy encoding",
         with(30, "10000002|Sch\xE4"
                  "fer|Lea|RV|W|2004|1|NS||||||0|"),
         31, "UTF-8"},
        {"binary garbage",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0\0",
                    10) +
             good,
         1, "Binärdaten"},
        {"empty file", QByteArray(), 1, "Versionszeile"},
        {"no version number", with(0, "NEON"), 1, "Versionszeile"},
        {"version below 2", with(0, "NEON 1"), 1, "Versionszeile"},
        {"version not a number", with(0, "NEON zwei"), 1, "Versionszeile"},
        {"short record", with(8, "100|1|1|Einzel Kl.L"), 9, "Feld 5 (Datum): fehlt"},
        {"key no integer", with(8, "A1|1|1|Einzel|07.06.2025|LPO|20|1|0|1"), 9, "keine ganze Zahl"},
        {"competition key too big", with(8, "3000000000|1|1|E|07.06.2025|LPO|20|1|0|1"), 9, "zu groß"},
        {"thousands separator", with(8, "100|1|1|Einzel|07.06.2025|LPO|1.000,00|1|0|1"), 9, "kein Betrag"},
        {"bad date", with(8, "100|1|1|Einzel|31.02.2025|LPO|20|1|0|1"), 9, "kein Datum"},
        {"bad flag", with(8, "100|1|1|Einzel|07.06.2025|LPO|20|1|ja|1"), 9, "Kennzeichen"},
        {"entry key missing", with(34, "100|||"), 35, "Schlüssel fehlt"},
        {"cut inside a record", join(smallV2Lines().mid(0, 30)) + "10000002|Schäfer|Le", 31, "unvollständig"},
        {"ends before organiser", "NEON 2\r\nh\r\nh\r\nh\r\n", 5, "Veranstalter"},
    };
    for (const Case& c : cases) {
        try {
            NeonReader::read(c.bytes);
            // ADD_FAILURE does not return, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": read without error";
        }
        catch (const NeonFormatError& e) {
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << c.what << ": " << e.what();
            // The line number must also open the message text, so that it agrees with line().
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Zeile %1: ").arg(c.line))) << c.what;
        }
    }
}

TEST(NeonReader, NextNeonFieldReadsAndDropsOneField)
{
    // Blanks and a tab surround the fields to show that the result is trimmed. The line is passed
    // by reference and shortened by the calls with true.
    QString line = QStringLiteral(" 42 \t| Name |rest|");
    EXPECT_EQ(NeonReader::NextNeonField(line, false), QStringLiteral("42"));
    EXPECT_EQ(NeonReader::NextNeonField(line, true), QStringLiteral("42")) << "without remove it stays";
    EXPECT_EQ(NeonReader::NextNeonField(line, true), QStringLiteral("Name"));
    EXPECT_EQ(line, QStringLiteral("rest|"));
    EXPECT_EQ(NeonReader::NextNeonField(line, true), QStringLiteral("rest"));
    // The comparison holds for an empty as well as a null string, so callers cannot rely on this
    // test to tell an empty field from the end of the line.
    EXPECT_EQ(NeonReader::NextNeonField(line, true), QString());
    EXPECT_EQ(NeonReader::NextNeonField(line, true), QString()) << "past the end nothing is left";
}
