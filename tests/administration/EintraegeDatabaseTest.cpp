// Entries and championship rows as the participants window makes and removes them, on a copy of
// the base database on a private server.
#include "TestFirebird.h"
#include "administration/Eintraege.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/FbQuerySource.h"

#include <gtest/gtest.h>

// One server and one database copy serve every test of this suite, and the tests share participant
// 7001. A test that adds entries has to remove them again, or the row counts of the next one no
// longer hold.
class EintraegeDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("eintraege.fdb")));
        // Two individual competitions on a built-in sheet with fee and levy, one participant with
        // its fee rows, horses and lungers.
        exec(QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, ISTLPO, NENNGELD, LKABGABE) SELECT 501, 7, 1, 2, MIN(ID), 'Einzel L', 2, '1', "
            "25, 3 "
            "FROM BEWERTUNGSBOEGEN WHERE PRUEFUNGSART_ID = 2"));
        // The same competition number again as its second round. MIN(ID) picks one sheet of kind
        // 2, so each INSERT ... SELECT makes a single row. Either round costs 25 + 3 = 28, the
        // step in which the participant's debt moves in the tests.
        exec(QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, ISTLPO, NENNGELD, LKABGABE) SELECT 502, 7, 2, 2, MIN(ID), 'Einzel L', 2, '1', "
            "25, 3 "
            "FROM BEWERTUNGSBOEGEN WHERE PRUEFUNGSART_ID = 2"));
        // Debt and payment start at 0, so the tests can compare ZUZAHLEN with absolute amounts.
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK, ZUZAHLEN, "
                            "GEZAHLT) VALUES (7001, 2, 'Muster', 'Mia', 'RV Nord', 'D', 'L', 0, 0)"));
        exec(QStringLiteral("INSERT INTO PFERDE (ID, NAME) VALUES (801, 'Alma')"));
        exec(QStringLiteral("INSERT INTO PFERDE (ID, NAME) VALUES (802, 'Bruno')"));
        exec(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME) VALUES (901, 'Lisa Lang')"));
        exec(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME) VALUES (902, 'Kai Kurz')"));
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the server it is connected to.
        db.reset();
        fb.reset();
    }
    // Commits on its own, so that the rows are visible to the transactions that the checks open
    // later.
    static void exec(const QString& sql)
    {
        Transaction tr(*db);
        tr.executeImmediate(sql);
        tr.commit();
    }
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // Runs f on a query source and commits once it returns. If f throws, the commit is skipped and
    // the exception reaches the test.
    template <class F> static void inTransaction(F&& f)
    {
        Transaction tr(*db);
        FbQuerySource tx(tr);
        f(tx);
        tr.commit();
    }

    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

// Follows ZUZAHLEN through four steps: 28 after the first activation, 56 after the second, still
// 56 when round two is dropped with its fee kept, and 28 when round one is dropped with its fee
// taken back.
TEST_F(EintraegeDatabase, ActivatingBooksTheFeeAndMakesJudgeRowsDeactivatingTakesThemBackOnlyWhenAsked)
{
    inTransaction([](QuerySource& tx) { Eintraege::Aktivieren(tx, 7001, 501); });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7001 AND PRUEFUNG_ID = 501"))
                  .toInt(),
              1);
    // A missing row would read as 0 as well; the count above is what shows that the row exists.
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATUS_ID FROM NOTEN WHERE DATEN_ID = 7001")).toInt(), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 7001")).toInt(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7001")).toDouble(), 28.0);

    // The second round: the entry fee again; without taking it back on deactivation it stays.
    inTransaction([](QuerySource& tx) { Eintraege::Aktivieren(tx, 7001, 502); });
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7001")).toDouble(), 56.0);
    // The last argument decides about the fee: with false the entry and its judge rows go, but the
    // 28 stay booked.
    inTransaction([](QuerySource& tx) { Eintraege::Deaktivieren(tx, 7001, 502, false); });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7001")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 7001 AND PRUEFUNG_ID = 502"))
                  .toInt(),
              0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7001")).toDouble(), 56.0);
    // With true 28 are taken off: 56 - 28 = 28. What remains is the fee of round two, which was
    // kept above.
    inTransaction([](QuerySource& tx) { Eintraege::Deaktivieren(tx, 7001, 501, true); });
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7001")).toDouble(), 28.0);

    // An unknown competition is refused by the database.
    Transaction tr(*db);
    // The transaction is held here instead of in inTransaction, which would commit after the
    // caught exception; this one is rolled back.
    FbQuerySource tx(tr);
    EXPECT_THROW(Eintraege::Aktivieren(tx, 7001, 999), DatabaseError);
    tr.rollback();
}

TEST_F(EintraegeDatabase, TheOtherEntriesTakeOnlyTheChangedHorseOrLunger)
{
    // Both entries get horse 801 and lunger 901 in one transaction, so that each later difference
    // comes from Uebernehmen.
    inTransaction([](QuerySource& tx) {
        Eintraege::Aktivieren(tx, 7001, 501);
        Eintraege::Aktivieren(tx, 7001, 502);
        tx.execute(
            QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 801, LONGENFUEHRER_ID = 901 WHERE DATEN_ID = 7001"),
            {});
    });
    // Only the lunger of the first entry changed: the second takes it and keeps its horse.
    inTransaction([](QuerySource& tx) {
        // std::nullopt means "not changed", which is different from a QVariant holding a value.
        // The result counts the entries that were altered: 1, because 502 is the only other entry
        // beside 501.
        EXPECT_EQ(Eintraege::Uebernehmen(tx, 7001, 501, std::nullopt, QVariant(902)), 1);
    });
    // Joining both ids with a slash checks them in one query. In SQL a NULL on either side makes
    // the whole text NULL, so a lost horse or lunger fails too.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PFERDE_ID || '/' || LONGENFUEHRER_ID FROM NOTEN WHERE DATEN_ID = 7001 "
                              "AND PRUEFUNG_ID = 502"))
            .toString(),
        QStringLiteral("801/902"));
    inTransaction([](QuerySource& tx) {
        EXPECT_EQ(Eintraege::Uebernehmen(tx, 7001, 501, QVariant(802), QVariant(901)), 1);
        // With neither changed there is nothing to hand on, and no row is counted.
        EXPECT_EQ(Eintraege::Uebernehmen(tx, 7001, 501, std::nullopt, std::nullopt), 0);
    });
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PFERDE_ID || '/' || LONGENFUEHRER_ID FROM NOTEN WHERE DATEN_ID = 7001 "
                              "AND PRUEFUNG_ID = 502"))
            .toString(),
        QStringLiteral("802/901"));
    // Leaves the participant without entries and gives back both fees, for the tests that use the
    // same database.
    inTransaction([](QuerySource& tx) {
        Eintraege::Deaktivieren(tx, 7001, 501, true);
        Eintraege::Deaktivieren(tx, 7001, 502, true);
    });
}

TEST_F(EintraegeDatabase, AChampionshipRowStartsAtZeroFlaggedAndAPreScoreEditFlagsItAgain)
{
    exec(QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN) "
                        "VALUES (61, 2, 'Kreismeisterschaft', 2)"));
    inTransaction([](QuerySource& tx) { Eintraege::MeisterschaftAktivieren(tx, 7001, 61); });
    // The flag is the last character, hence right(1). A NULL in any of the added columns would
    // make the sum and then the whole text NULL, so a "1" also shows that each of them was filled
    // when the row was made.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT (VORNOTE1 + VORNOTE2 + PRUEFUNG1 + ENDERGEBNIS + PLATZ + PLATZP4) || "
                              "GEAENDERT FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7001"))
            .toString()
            .right(1),
        QStringLiteral("1"));
    // Cleared first, so that the "1" read below has to come from the pre-score update. That
    // statement does not name GEAENDERT; the database sets it.
    exec(QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0' WHERE DATEN_ID = 7001"));
    exec(QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET VORNOTE1 = 7.5 WHERE DATEN_ID = 7001"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEAENDERT FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7001"))
                  .toString(),
              QStringLiteral("1"));
    inTransaction([](QuerySource& tx) { Eintraege::MeisterschaftDeaktivieren(tx, 7001, 61); });
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7001")).toInt(),
        0);
}

// Needs no database, so it is a plain TEST outside the fixture and does not start the server.
TEST(EintraegeTexte, CaptionsAreCutToTenCharactersAndQuestionsFollowWhatChanged)
{
    // The pattern is blank, number, " / ", round, blank, cut after ten characters. For 1234 and 11
    // that would be eleven characters, so the closing blank is lost; for 123456 the round itself
    // is lost.
    EXPECT_EQ(Eintraege::Caption(QStringLiteral("3"), QStringLiteral("1")), QStringLiteral(" 3 / 1 "));
    // Long numbers are cut: two competitions can read alike, which is why tabs carry the id.
    EXPECT_EQ(Eintraege::Caption(QStringLiteral("1234"), QStringLiteral("11")), QStringLiteral(" 1234 / 11"));
    EXPECT_EQ(Eintraege::Caption(QStringLiteral("1234"), QStringLiteral("12")), QStringLiteral(" 1234 / 12"));
    EXPECT_EQ(Eintraege::Caption(QStringLiteral("123456"), QStringLiteral("1")),
              QStringLiteral(" 123456 / "));
    EXPECT_EQ(Eintraege::Caption(QStringLiteral("123456"), QStringLiteral("1")),
              Eintraege::Caption(QStringLiteral("123456"), QStringLiteral("2")));
    // The blanks behind the title belong to the expected caption; trimming it would fail here.
    EXPECT_EQ(Eintraege::MeisterschaftCaption(QStringLiteral("KM")), QStringLiteral("KM          "));

    struct Case {
        bool pferd, longe;
        const char* frage;
        const char* sql;
    };
    // The statements are compared letter by letter, parameter names included. The condition
    // "pruefung_id <> :pruefung_id" leaves out the entry that was just edited. With nothing
    // changed both question and statement are empty.
    const Case cases[] = {
        {true, true, "Sie haben Pferd und Longenführer geändert.",
         "update noten set PFERDE_ID = :Pferde_ID, LONGENFUEHRER_ID = :LF_ID where daten_id = :daten_id and "
         "pruefung_id <> :pruefung_id"},
        {true, false, "Sie haben das Pferd geändert.",
         "update noten set PFERDE_ID = :Pferde_ID where daten_id = :daten_id and pruefung_id <> "
         ":pruefung_id"},
        {false, true, "Sie haben den Longenführer geändert.",
         "update noten set LONGENFUEHRER_ID = :LF_ID where daten_id = :daten_id and pruefung_id <> "
         ":pruefung_id"},
        {false, false, "", ""},
    };
    for (const Case& c : cases) {
        const QString frage = Eintraege::FrageUebernehmen(c.pferd, c.longe);
        // Only the part before the first "||" is compared; the rest of the question may change
        // freely.
        EXPECT_EQ(frage.section(QStringLiteral("||"), 0, 0), QString::fromUtf8(c.frage));
        EXPECT_EQ(Eintraege::SqlUebernehmen(c.pferd, c.longe), QString::fromUtf8(c.sql));
    }
    // "DE" alone is no registration number.
    EXPECT_TRUE(Eintraege::OhneEintragungsnummer(QVariant()));
    // Null, empty and the bare country code all count as missing; only digits behind the code make
    // a number.
    EXPECT_TRUE(Eintraege::OhneEintragungsnummer(QStringLiteral("")));
    EXPECT_TRUE(Eintraege::OhneEintragungsnummer(QStringLiteral("DE")));
    EXPECT_FALSE(Eintraege::OhneEintragungsnummer(QStringLiteral("DE 431310123405")));
}
