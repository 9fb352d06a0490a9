// The NeOn import on a copy of the base database through a private server, driven through its
// command with a scripted window layer.

#include "administration/NeonImport.h"
#include "NeonFixture.h"
#include "NeonWriter.h"

#include "TempDir.h"
#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The window layer as a script: answers, the chosen file, and everything it was told.
class ScriptedHost : public NeonImportHost {
public:
    explicit ScriptedHost(Connection& db) : m_db(db) {}

    // Starts as a new tournament. The import reads and changes this through the two overrides
    // below, so a test can set it beforehand and check it afterwards.
    bool datenSindNeu = true;
    QString aktuelleDatei;
    bool answerYes = true;
    // An empty name stands for a cancelled file dialog.
    QString file;
    // Plays the user's part while the competitions dialog is open. It runs inside
    // editCompetitions, so a test can look at the database or change it halfway through an import;
    // left empty, the dialog simply closes.
    std::function<void()> competitionsDialog;

    // These lists and the counters below keep growing while the host lives, also over several
    // imports in one test. Clear a list before a second run if only the new messages matter.
    QStringList questions, warnings, infos, errors;
    QList<int> jobs;
    int dialogs = 0;
    int newTournaments = 0;
    int progressCalls = 0;
    QString veranstalter, datumText;

    bool DatenSindNeu() const override { return datenSindNeu; }
    void setDatenSindNeu(bool value) override { datenSindNeu = value; }
    QString AktuelleDatei() const override { return aktuelleDatei; }
    bool warningQuestion(const QString& text) override
    {
        questions << text;
        return answerYes;
    }
    void warning(const QString& text) override { warnings << text; }
    void information(const QString& text) override { infos << text; }
    void error(const QString& text) override { errors << text; }
    QString chooseFile() override { return file; }
    void newTournament() override
    {
        ++newTournaments;
        // The procedure runs in a transaction of its own that is committed before returning, so
        // transactions started later in the import see its result.
        Transaction tr(m_db);
        Statement(tr, QStringLiteral("execute procedure NEUEDATEN('0', '0')")).execute();
        tr.commit();
    }
    void editCompetitions() override
    {
        ++dialogs;
        if (competitionsDialog)
            competitionsDialog();
    }
    void busy(bool) override {}
    void progress(int, int) override { ++progressCalls; }
    void showEvent(const QString& v, const QString& d) override
    {
        veranstalter = v;
        datumText = d;
    }
    void afterImport(const QList<int>& j) override { jobs = j; }

private:
    Connection& m_db;
};

// Gives each test its own database copy, connection, transaction and scripted host, while the
// server is started once for the whole suite. A test calls run() with the bytes of a file and then
// checks the host's records and the committed rows.
class NeonImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The date text is compared literally with "7. / 8. Juni 2025", so it must not depend on
        // the language of the machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // month names of the date text
        fb = std::make_unique<TestFirebird>();
    }
    static void TearDownTestSuite() { fb.reset(); }

    void SetUp() override
    {
        // Counts on over all tests of the process, so each copy on the shared server gets a
        // different file name.
        static int n = 0;
        db = fb->connect(
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("neon%1.fdb").arg(++n)));
        exec = std::make_unique<Transaction>(*db);
        host = std::make_unique<ScriptedHost>(*db);
    }
    void TearDown() override
    {
        // The host and the transaction both refer to the connection, so they have to go before it
        // does.
        host.reset();
        exec.reset();
        db.reset();
    }

    QString save(const QByteArray& bytes, const QString& name = QStringLiteral("nennungen.dat"))
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // The file is closed when f goes out of scope, so the content is complete by the time the
        // importer opens the path. A second save under the same name replaces the first.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Runs one complete import. The importer is built anew each time, so a second run knows the
    // first one only through the database, the host and the still open exec transaction. The
    // folder passed in is also where the import writes its log.
    void run(const QByteArray& bytes, bool startnummerProTeilnehmer = true)
    {
        host->file = save(bytes);
        NeonImport imp(*exec, *host, {startnummerProTeilnehmer, dir.path() + QLatin1Char('/')});
        imp.miNEONClick();
        // The importer ends with this method, so its list of failed rows is copied for the test.
        failures = imp.failures();
    }
    // Returns the first column of the first row, or an empty Value if there is no row. It reads in
    // a transaction of its own and therefore sees only what has been committed, which is what most
    // checks here are about.
    Value value(const QString& sql, const QList<Value>& params = {})
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        // Parameters are bound by place: the first list entry goes to :P1, the second to :P2.
        for (int i = 0; i < params.size(); ++i)
            q.param(QStringLiteral("P%1").arg(i + 1)) = params.at(i);
        q.execute();
        return q.next() ? q.field(0) : Value();
    }
    // Serves for any whole number, such as an ID or a head number, and not just for count(*).
    qint64 count(const QString& sql, const QList<Value>& params = {}) { return value(sql, params).toInt64(); }
    // Changes the database and commits at once, as the office would do between or during imports.
    void exec_(const QString& sql)
    {
        Transaction tr(*db);
        tr.executeImmediate(sql);
        tr.commit();
    }

    static inline std::unique_ptr<TestFirebird> fb;
    TempDir dir;
    std::unique_ptr<Connection> db;
    std::unique_ptr<Transaction> exec;
    std::unique_ptr<ScriptedHost> host;
    QList<NeonImport::Failure> failures;
};

} // namespace

TEST(NeonImportRules, SheetFromTitleAndRuleSet)
{
    // A title with both "Einzel" and "Doppel" counts as Einzel, art 2. In the last row the
    // lower-case "einzel" is not recognised, so the expected art is 1 although the title means a
    // single vaulter.
    const struct {
        const char* titel;
        bool lpo;
        int art, sheet;
        bool horse, artistic;
    } cases[] = {
        {"Einzelvoltigieren Junior Kür", true, 2, 250, true, true},
        {"Pas de Deux Junior", true, 3, 347, true, true},
        {"Gruppenvoltigieren", false, 1, 3, false, false},
        {"Einzel und Doppel", true, 2, 351, true, false},
        {"Doppelvoltigieren", false, 3, 6, false, false},
        {"Einzel Kl.L Kür", true, 2, 258, true, true},
        {"Einzel U21", true, 2, 357, true, false},
        {"Gruppe Kl.M Kür", true, 1, 253, true, true},
        {"Gruppe Kl.A", true, 1, 360, true, false},
        {"Gruppe Kl.E", true, 1, 361, true, false},
        {"Gruppe Kür", true, 1, 252, true, true},
        {"einzel kl.l", true, 1, 352, true, false}, // the tests are case-sensitive
    };
    for (const auto& c : cases) {
        const auto s = NeonImport::sheetFor(QString::fromUtf8(c.titel), c.lpo);
        EXPECT_EQ(s.art, c.art) << c.titel;
        EXPECT_EQ(s.sheet, c.sheet) << c.titel;
        EXPECT_EQ(s.pferderichter, c.horse) << c.titel;
        EXPECT_EQ(s.artisticrichter, c.artistic) << c.titel;
    }
}

TEST(NeonImportRules, PerformanceClassCodes)
{
    // The first two arguments decide how a code is read: "2" becomes M for 2, 2 but stays "2" for
    // 2, 1. The code "8" has no translation for 1, 2 and comes back unchanged, and with 3 as the
    // first argument the result is empty.
    EXPECT_EQ(NeonImport::leistungsklasse(1, 2, QStringLiteral("0")), QStringLiteral("JUNIOR"));
    EXPECT_EQ(NeonImport::leistungsklasse(1, 2, QStringLiteral("4")), QStringLiteral("M*"));
    EXPECT_EQ(NeonImport::leistungsklasse(1, 2, QStringLiteral("8")), QStringLiteral("8"));
    EXPECT_EQ(NeonImport::leistungsklasse(1, 1, QStringLiteral("5")), QStringLiteral("5"));
    EXPECT_EQ(NeonImport::leistungsklasse(2, 2, QStringLiteral("2")), QStringLiteral("M"));
    EXPECT_EQ(NeonImport::leistungsklasse(2, 1, QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(NeonImport::leistungsklasse(2, 1, QStringLiteral("SP/VO")), QStringLiteral("NC"));
    EXPECT_EQ(NeonImport::leistungsklasse(3, 2, QStringLiteral("S")), QString());
}

TEST_F(NeonImportTest, FullImportFillsANewTournament)
{
    // Filled while the dialog is open, because a value read after the run could not show that the
    // competitions were already committed at that point.
    int sheetInDialog = 0;
    host->competitionsDialog = [&] {
        // The competitions are committed before the dialog opens; the dialog has its own transaction.
        sheetInDialog =
            int(count(QStringLiteral("select BEWERTUNGSBOGEN_ID from PRUEFUNGEN where ID = 101")));
    };
    run(neonFixture("turnier_v3.dat"));
    // Stops here and prints the import's own messages, since after a failed import the checks
    // below would only report its consequences.
    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host->questions.isEmpty()) << "a new tournament imports without a question";
    EXPECT_EQ(host->newTournaments, 1);
    EXPECT_EQ(host->dialogs, 1);
    // Competition 101 is titled "Einzelvoltigieren Kl.L Kür", which gives sheet 258 just as
    // "Einzel Kl.L Kür" does in the rules test.
    EXPECT_EQ(sheetInDialog, 258);
    // The order matters: the first message belongs to the saved competitions, the second to the
    // finished import.
    EXPECT_EQ(host->infos, (QStringList{NeonImport::InfoPruefungen, NeonImport::InfoVollstaendig}));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(host->datenSindNeu);
    EXPECT_EQ(host->jobs, (QList<int>{62, 63, 64, 71}));
    EXPECT_EQ(host->datumText, QStringLiteral("7. / 8. Juni 2025"));

    // Organiser.
    EXPECT_EQ(value(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select VNR from CONF")).toString(), QStringLiteral("325077"));
    EXPECT_EQ(value(QStringLiteral("select JAHR from CONF")).toString(), QStringLiteral("2025"));
    EXPECT_EQ(value(QStringLiteral("select DATUMVON from CONF")).toDate(), QDate(2025, 6, 7));

    // Competitions: kind, sheet and judges from the title; generator at the highest key.
    const struct {
        // Competition 103 is the one outside the LPO: it gets a sheet with a low number and
        // neither a horse judge nor an artistic judge.
        int id, art, sheet;
        const char* lpo;
        int pferde;
        const char* artisticC;
    } comps[] = {{100, 1, 360, "1", 1, "0"},
                 {101, 2, 258, "1", 1, "1"},
                 {102, 3, 347, "1", 1, "1"},
                 {103, 2, 4, "0", 0, "0"}};
    for (const auto& c : comps) {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(
            tr, QStringLiteral("select PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, ISTLPO, PFERDERICHTER, "
                               "PFERDERICHTERA, ARTISTICRICHTERC, RICHTERANZAHL, ST_ZEIT1 from PRUEFUNGEN "
                               "where ID = :ID"));
        q.param(QStringLiteral("ID")) = c.id;
        q.execute();
        ASSERT_TRUE(q.next()) << c.id;
        EXPECT_EQ(q.field(0).toInt(), c.art) << c.id;
        EXPECT_EQ(q.field(1).toInt(), c.sheet) << c.id;
        EXPECT_EQ(q.field(2).toString(), QString::fromLatin1(c.lpo)) << c.id;
        EXPECT_EQ(q.field(3).toInt(), c.pferde) << c.id;
        // With three judges there is at most one horse judge, who sits at A. The flag column
        // therefore holds the same digit as the count, only as text.
        EXPECT_EQ(q.field(4).toString(), QString::number(c.pferde)) << c.id;
        EXPECT_EQ(q.field(5).toString(), QString::fromLatin1(c.artisticC)) << c.id;
        EXPECT_EQ(q.field(6).toInt(), 3);
    }
    // A step of 0 reads the generator without moving it. It must stand at the highest imported ID,
    // 103, or a competition added later could draw an ID already in use.
    EXPECT_EQ(count(QStringLiteral("select gen_id(GEN_PRUEFUNGID, 0) from RDB$DATABASE")), 103);
    // "is distinct from" treats two nulls as equal and a null against a time as different, so 0
    // rows means that each competition carries the time of its sheet, even where the sheet has
    // none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRUEFUNGEN p join BEWERTUNGSBOEGEN b on b.ID = "
                                   "p.BEWERTUNGSBOGEN_ID where p.ST_ZEIT1 is distinct from b.ST_ZEIT1")),
              0);

    // Horses renumbered by name, the substitute horse last; lungers by person number.
    EXPECT_EQ(count(QStringLiteral("select KOPFNUMMER from PFERDE where ID = 5")), 1);
    EXPECT_EQ(count(QStringLiteral("select KOPFNUMMER from PFERDE where ID = 6")), 2);
    EXPECT_TRUE(value(QStringLiteral("select HALTERPERSONENNR from PFERDE where ID = 5")).isNull());
    // Person numbers such as 6000000001 exceed the 32-bit limit of 2147483647, so they must be
    // stored and read as 64-bit values.
    EXPECT_EQ(value(QStringLiteral("select NENNERPERSONENNR from PFERDE where ID = 5")).toInt64(),
              6000000001LL);
    EXPECT_EQ(value(QStringLiteral("select FN_NUMMER from LONGENFUEHRER where ID = 7000000002")).toInt64(),
              7000000002LL);

    // Fee items: the highest levy, the five fixed items and the file's.
    EXPECT_EQ(value(QStringLiteral("select BETRAG from KASSE where ID = 0")).toDouble(), 2.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KASSE where SORTIERUNG = 5")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KASSE where FNID in ('2','3','4','5','6')")), 5);

    // Participants.
    EXPECT_EQ(value(QStringLiteral("select LK from DATEN where ID = 4000000001")).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("select LK from DATEN where ID = 10000002")).toString(),
              QStringLiteral("S"));
    EXPECT_EQ(value(QStringLiteral("select GESCHLECHT from DATEN where ID = 10000002")).toString(),
              QStringLiteral("D"));
    EXPECT_EQ(value(QStringLiteral("select LK from DATEN where ID = 3000000005")).toString(),
              QStringLiteral("NC"));
    // The remark contains "|", the character that also separates the fields of the file, and has
    // to arrive in full.
    EXPECT_EQ(value(QStringLiteral("select BEMERKUNG from DATEN where ID = 3000000005")).toString(),
              QStringLiteral("Braucht Box | Nähe Halle | bitte"));
    // Start numbers run in one series here: 1 and 2 for the single vaulters, then 3 for the pair.
    // run() asks by default for one number per participant.
    EXPECT_EQ(count(QStringLiteral("select STARTNR from DATEN where ID = 10000002")), 1);
    EXPECT_EQ(count(QStringLiteral("select STARTNR from DATEN where ID = 3000000005")), 2);
    EXPECT_EQ(count(QStringLiteral("select STARTNR from DATEN where ART_ID = 3")), 3)
        << "pairs share the range";
    EXPECT_EQ(value(QStringLiteral("select GEZAHLT from DATEN where ID = 10000002")).toDouble(), 1.5);
    // The test does not know the pair's ID in advance, so it finds the row through the numbers of
    // both partners and uses the ID as :P1 further down.
    const qint64 pair =
        count(QStringLiteral("select ID from DATEN where FN_NUMMER = 10000003 and FN_NUMMER2 = 10000004"));
    EXPECT_GT(pair, 0);
    EXPECT_TRUE(value(QStringLiteral("select LK from DATEN where ART_ID = 3")).isNull());

    // Entries: a fixed-size sheet overrides the file's number of vaulters; members with numbers.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTEN")), 4);
    EXPECT_EQ(count(QStringLiteral("select VOLTIS from NOTEN where DATEN_ID = 4000000001")), 7);
    EXPECT_EQ(value(QStringLiteral("select N1 from NOTEN where DATEN_ID = 4000000001")).toString(),
              QStringLiteral("Meier"));
    EXPECT_EQ(value(QStringLiteral("select FN_NUMMER1 from NOTEN where DATEN_ID = 4000000001")).toInt64(),
              5000000001LL);
    EXPECT_EQ(count(QStringLiteral("select PFERDE_ID from NOTEN where PRUEFUNG_ID = 102 and DATEN_ID = :P1"),
                    {pair}),
              6);
    EXPECT_EQ(count(QStringLiteral("select LONGENFUEHRER_ID from NOTEN where PRUEFUNG_ID = 101")),
              7000000001LL);
    EXPECT_TRUE(value(QStringLiteral("select PFERDE_ID from NOTEN where PRUEFUNG_ID = 103")).isNull());

    // Entry fees: quantity times price, the participant's total.
    EXPECT_EQ(
        value(QStringLiteral("select n.ZUZAHLEN from NENNGELD n join KASSE k on k.ID = n.KASSEN_ID where "
                             "k.FNID = 'B01' and n.DATEN_ID = 4000000001"))
            .toDouble(),
        180.0);
    // The total kept on the participant has to agree with the 180 booked as its B01 fee above.
    EXPECT_EQ(value(QStringLiteral("select ZUZAHLEN from DATEN where ID = 4000000001")).toDouble(), 180.0);
    EXPECT_EQ(value(QStringLiteral("select ZUZAHLEN from DATEN where ID = 10000002")).toDouble(), 5.5);
    EXPECT_EQ(value(QStringLiteral("select ZUZAHLEN from DATEN where ID = :P1"), {pair}).toDouble(), 90.0);
}

// In a version 1 file the entries name their lungers and horses, so the import has to recognise
// repeats itself, by number or else by name. A missed match would show up here as a second row for
// the same person or horse.
TEST_F(NeonImportTest, Version1MatchesLungersAndHorsesAndKeepsLargeNumbers)
{
    run(neonFixture("turnier_v1.dat"));
    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.isEmpty());
    // 2147483648000 is a thousand times 2^31, so passing through a 32-bit integer anywhere on the
    // way would change it.
    EXPECT_EQ(value(QStringLiteral("select FN_NUMMER from DATEN where ID = 22")).toInt64(), 2147483648000LL);
    EXPECT_EQ(value(QStringLiteral("select FN_NUMMER_AP from DATEN where ID = 22")).toInt64(), 3000000000LL);
    EXPECT_EQ(value(QStringLiteral("select GESCHLECHT from DATEN where ID = 22")).toString(),
              QStringLiteral("H"));
    EXPECT_EQ(value(QStringLiteral("select LK from DATEN where ID = 21")).toString(), QStringLiteral("NC"));

    // The lunger without a person number, named in two entries, is one lunger.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LONGENFUEHRER where NAME = 'Otto Ohnenummer'")), 1);
    // One row in LONGENFUEHRER is not enough; both entries must also point to that same row.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(distinct LONGENFUEHRER_ID) from NOTEN where DATEN_ID in (22, 31)")),
              1);
    // The lunger with a number is found again by it; the substitute is marked.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LONGENFUEHRER where FN_NUMMER = 7001")), 1);
    EXPECT_EQ(value(QStringLiteral("select ERSATZ from LONGENFUEHRER where FN_NUMMER = 7002")).toString(),
              QStringLiteral("1"));
    // Horses: by registration number, or by name when it has none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PFERDE where NAME = 'Amadeus'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PFERDE where NAME = 'Cäsar'")), 1);
    EXPECT_EQ(value(QStringLiteral("select ERSATZ from PFERDE where NAME = 'Bärbel'")).toString(),
              QStringLiteral("1"));
    // Substitute horses and horses without a registration number need a head number too.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PFERDE where KOPFNUMMER is null")), 0);
    // Version 1 books the entry fee with the entry.
    EXPECT_EQ(value(QStringLiteral("select ZUZAHLEN from DATEN where ID = 11")).toDouble(), 62.5);
    EXPECT_EQ(count(QStringLiteral("select VOLTIS from NOTEN where DATEN_ID = 11")), 7) << "sheet 353 has 7";
    EXPECT_EQ(value(QStringLiteral("select V3 from NOTEN where DATEN_ID = 11")).toString(),
              QStringLiteral("Cara"));
}

// Imports a file, changes some rows as the office would, then imports an extended version of the
// same file. The second run may add new horses, participants and entries but must leave existing
// rows alone.
TEST_F(NeonImportTest, LateEntriesAddOnlyWhatIsNewAndKeepTheOfficesWork)
{
    run(neonFixture("turnier_v3.dat"));
    ASSERT_TRUE(host->errors.isEmpty());
    // The office's work between the imports.
    exec_(QStringLiteral("update PRUEFUNGEN set ST_ZEIT1 = '00:09:30' where ID = 101"));
    // Raises the highest head number to 42, so the horse added later should get 43.
    exec_(QStringLiteral("update PFERDE set KOPFNUMMER = 42 where ID = 5"));
    // Marks the tournament as one with work in it, which sends the next import down the path for
    // late entries.
    host->datenSindNeu = false;
    host->infos.clear();

    NeonFile late = NeonReader::read(neonFixture("turnier_v3.dat"));
    // Copying an existing record keeps its other fields valid, so only the fields that make it new
    // need changing.
    NeonHorse neu = late.horses[0];
    neu.id = 9;
    neu.name = QStringLiteral("Zorro");
    // The file's own number 1 is already taken by another horse's earlier numbering and must not
    // be used for the new one.
    neu.kopfnummer = 1;
    late.horses << neu;
    NeonParticipant p = late.participants[1][0];
    // Both fields get the same value, as the checks look the participant up by this number as its
    // ID.
    p.id = p.fnNummer = 10000099;
    p.name = QStringLiteral("Neu");
    late.participants[1] << p;
    late.participants[1][0].name = QStringLiteral("Geändert"); // already there: not read again
    NeonEntry e = late.entries[1][0];
    e.datenId = 10000099;
    e.pferdId = 9;
    late.entries[1] << e;
    // Participant and horse stay the same and only the competition changes, so this must count as
    // a new entry without creating a new participant.
    NeonEntry again = late.entries[1][0];
    again.pruefungId = 103; // an existing vaulter in a further competition
    late.entries[1] << again;
    run(NeonWriter::write(late));

    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(host->questions.size(), 1);
    EXPECT_TRUE(host->questions[0].startsWith(
        QStringLiteral("Es sind bereits Daten vorhanden (PSV Auetal /||7. / 8. Juni 2025)")));
    EXPECT_EQ(host->dialogs, 1) << "no competitions dialog for late entries";
    EXPECT_EQ(host->infos, QStringList{NeonImport::InfoNachnennungen});
    // The time set by the office must survive, although the file contains competition 101 again.
    EXPECT_EQ(value(QStringLiteral("select ST_ZEIT1 from PRUEFUNGEN where ID = 101")).toTime(),
              QTime(0, 9, 30));
    EXPECT_EQ(count(QStringLiteral("select KOPFNUMMER from PFERDE where ID = 5")), 42);
    EXPECT_EQ(count(QStringLiteral("select KOPFNUMMER from PFERDE where ID = 6")), 2);
    // The next number after the highest one in use: 42 + 1.
    EXPECT_EQ(count(QStringLiteral("select KOPFNUMMER from PFERDE where ID = 9")), 43);
    EXPECT_EQ(value(QStringLiteral("select NAME from DATEN where ID = 10000002")).toString(),
              QStringLiteral("Schäfer"));
    // Four participants from the first import and one new one; the renamed participant is not
    // added again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 5);
    // Four entries from the first import, one for the new participant and one for the known
    // vaulter in competition 103.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTEN")), 6);
    EXPECT_EQ(count(QStringLiteral("select PFERDE_ID from NOTEN where DATEN_ID = 10000099")), 9);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRUEFUNGEN")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KASSE")), 10) << "fee items are not read again";
}

// Goes through the reasons for turning a file away, one run after another on the same database,
// and checks at the end that none of them left any competitions or participants behind.
TEST_F(NeonImportTest, RefusalsChangeNothing)
{
    // Data typed in by the office, not from NeOn: no late entries.
    host->datenSindNeu = false;
    run(neonFixture("turnier_v3.dat"));
    EXPECT_EQ(host->warnings, QStringList{NeonImport::WarnungNichtNeon});

    // A NeOn tournament: the question, No ends the command.
    exec_(QStringLiteral("update CONF set MITNEON = '1', VNR = '325077'"));
    host->answerYes = false;
    run(neonFixture("turnier_v3.dat"));
    // The host's list covers both runs so far, so a single question also shows that the first run
    // gave its warning without asking.
    EXPECT_EQ(host->questions.size(), 1);

    // Late entries need version 2 and the same event.
    host->answerYes = true;
    host->warnings.clear();
    run(neonFixture("turnier_v1.dat"));
    // Only the event number between its separators is changed, so the file stays readable and is
    // refused for belonging to another event, not for its form.
    QByteArray other = neonFixture("turnier_v3.dat").replace("|325077|", "|999999|");
    run(other);
    // One warning per run, in the order of the two runs.
    EXPECT_EQ(host->warnings, (QStringList{NeonImport::WarnungVersion1, NeonImport::WarnungAnderesTurnier}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRUEFUNGEN")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 0);
    EXPECT_TRUE(host->errors.isEmpty());
}

TEST_F(NeonImportTest, MalformedFileIsRefusedWithItsLineAndNothingWritten)
{
    QByteArray bytes = neonFixture("turnier_v3.dat");
    // Day 32 keeps the number and length of the fields, so only the date check can object. The
    // date is the fifth field of its line, counted from 1, which is the field the message must
    // name.
    bytes.replace("101|2|1|Einzelvoltigieren Kl.L Kür|07.06.2025",
                  "101|2|1|Einzelvoltigieren Kl.L Kür|32.06.2025");
    run(bytes);
    ASSERT_EQ(host->errors.size(), 1);
    EXPECT_TRUE(host->errors[0].contains(QStringLiteral("Zeile 10: Feld 5 (Datum)")))
        << host->errors[0].toStdString();
    // The file has to be read and checked in full before a new tournament is set up, or a bad file
    // would cost the user the existing data.
    EXPECT_EQ(host->newTournaments, 0);
    EXPECT_EQ(value(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRUEFUNGEN")), 0);
    // Still counts as new, so a corrected file can be imported without a question.
    EXPECT_TRUE(host->datenSindNeu);
}

TEST_F(NeonImportTest, FailingRowsAreCountedListedAndLogged)
{
    NeonFile f = NeonReader::read(neonFixture("turnier_v3.dat"));
    // A participant that cannot be stored also takes its entry down, so this one change causes two
    // of the four failures.
    f.participants[1][1].verein = QString(120, QLatin1Char('x')); // too long for the column
    f.entries[1][0].pruefungId = 555;                             // no such competition
    f.fees[1][0].fnid = QStringLiteral("XYZ");                    // no such fee item
    run(NeonWriter::write(f));
    // Single failed rows do not abort the import; they are gathered into one warning at the end
    // instead of an error.
    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(failures.size(), 4) << "the participant, its entry, the entry in 555 and the fee";
    ASSERT_EQ(host->warnings.size(), 1);
    const QString message = host->warnings[0];
    EXPECT_TRUE(message.startsWith(NeonImport::InfoVollstaendig));
    EXPECT_TRUE(message.contains(QStringLiteral("4 Zeile(n) der Datei konnten nicht übernommen werden")));
    // Each failed row must be named by its line, so that the user can find it in the file.
    for (const auto& r : failures)
        EXPECT_TRUE(message.contains(QStringLiteral("Zeile %1 ").arg(r.line))) << r.line;
    QFile log(dir.path() + QLatin1Char('/') + NeonImport::LogFileName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logText.contains(QStringLiteral("Nicht übernommene Zeilen: 4")));
    // The rest is in.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 3);
    // Two of the four entries fail, the one in competition 555 and the one whose participant is
    // missing, which leaves 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTEN")), 2);
}

// The import works in two phases: organiser and competitions are committed first, the rest after
// the dialog. This test makes the second phase fail and then checks that a new run continues from
// there.
TEST_F(NeonImportTest, FailureAfterTheCompetitionsLeavesAStateToRetryFrom)
{
    NeonFile f = NeonReader::read(neonFixture("turnier_v3.dat"));
    f.feeItems[0].fnid = QString(30, QLatin1Char('B')); // too long: the fee items fail as a whole
    host->competitionsDialog = [&] {
        // This change is made between the two phases, so it is lost if the retry writes the
        // competitions again.
        exec_(QStringLiteral("update PRUEFUNGEN set RICHTERANZAHL = 4 where ID = 100")); // the user's work
    };
    run(NeonWriter::write(f));
    ASSERT_EQ(host->errors.size(), 1);
    EXPECT_TRUE(host->errors[0].contains(QStringLiteral("Veranstalter und Prüfungen sind gespeichert")));
    // MITNEON shows how far an import has got: 0 before it, 2 with the competitions saved but the
    // rest still to come, and 1 when it is complete.
    EXPECT_EQ(value(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRUEFUNGEN")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 0);
    EXPECT_FALSE(host->datenSindNeu) << "the committed competitions are unsaved work";
    // An empty list means that the follow-up jobs of a finished import were not handed over.
    EXPECT_TRUE(host->jobs.isEmpty());

    // Reading the corrected file again takes up the second phase, without question or dialog.
    host->errors.clear();
    host->infos.clear();
    run(neonFixture("turnier_v3.dat"));
    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host->questions.isEmpty());
    // The counter still includes the first run, so 1 means that the retry opened no dialog.
    EXPECT_EQ(host->dialogs, 1);
    EXPECT_EQ(host->infos, QStringList{NeonImport::InfoVollstaendig});
    EXPECT_EQ(value(QStringLiteral("select MITNEON from CONF")).toString(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select RICHTERANZAHL from PRUEFUNGEN where ID = 100")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 4);
    // The same 10 fee items as after an undisturbed import, so the failed attempt left no rows
    // behind that the retry would have doubled.
    EXPECT_EQ(count(QStringLiteral("select count(*) from KASSE")), 10);
}

TEST_F(NeonImportTest, GeneratedEventImportsCompletely)
{
    const NeonFile f = NeonGenerator::generate({30, 300, 1000}, 4711);
    // The last argument turns off start numbers per participant, so STARTNR must stay null on all
    // 300 rows checked below.
    run(NeonWriter::write(f, false), false);
    ASSERT_TRUE(host->errors.isEmpty()) << host->errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.value(0).text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN")), 300);
    EXPECT_EQ(count(QStringLiteral("select count(*) from NOTEN")), 1000);
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN where STARTNR is not null")), 0)
        << "start numbers per competition: none on the participant";
    // 2147483647 is the largest signed 32-bit number; half of the 300 participants lie above it,
    // so large numbers are tested in bulk.
    EXPECT_EQ(count(QStringLiteral("select count(*) from DATEN where FN_NUMMER > 2147483647")), 150);
    EXPECT_GT(host->progressCalls, 1000);
}

TEST_F(NeonImportTest, ANewUnchangedTournamentImportsWithoutQuestionWhateverMitNeonHolds)
{
    // In a tournament with existing work, this foreign event number would lead to the warning
    // about another event. In a new one it must not matter.
    exec_(QStringLiteral("update CONF set MITNEON = '1', VNR = '999999'"));
    // A cancelled file dialog ends the command without a trace.
    host->file.clear();
    // Builds the importer directly, because run() would save a file and set its name, and the
    // dialog would no longer count as cancelled.
    NeonImport(*exec, *host, {true, {}}).miNEONClick();
    EXPECT_TRUE(host->questions.isEmpty() && host->warnings.isEmpty() && host->errors.isEmpty() &&
                host->infos.isEmpty());
    EXPECT_EQ(host->newTournaments, 0);

    run(neonFixture("turnier_v3.dat"));
    EXPECT_TRUE(host->questions.isEmpty());
    EXPECT_TRUE(host->warnings.isEmpty());
    // The second message is the one for the finished import; value() gives an empty text if it is
    // missing, so the check fails cleanly instead of reading past the list.
    EXPECT_EQ(host->infos.value(1), NeonImport::InfoVollstaendig);
    // The number from the file has replaced the 999999 set at the start.
    EXPECT_EQ(value(QStringLiteral("select VNR from CONF")).toString(), QStringLiteral("325077"));
}
