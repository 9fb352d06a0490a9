// Start lists on the tournament schema: a new list from competitions, moves of one or several
// rows, pause and prize-giving rows with the start times they give, and deleting rows, on a
// copy of the base database on a private server. Entries are made by ENABLEPRUEFUNG, as the
// participants window makes them.
#include "administration/Startfolgen.h"
#include "TestFirebird.h"
#include "administration/Vordruck.h"
#include "data/Connection.h"
#include "data/Transaction.h"
#include "forms/FbQuerySource.h"

#include <QTime>

#include <gtest/gtest.h>

using namespace Startfolgen;

// Covers the pure calculation without a database: which procedure calls a drag needs, given the
// places the rows had when the drag began.
TEST(StartfolgenLogic, DraggedRowsBecomeProcedureCallsThatKeepTheirOrder)
{
    // Builds the cut list from pairs of row ID and place. The IDs in the cases are the place plus
    // 10, so a mixed-up ID and place would show.
    auto cut = [](std::initializer_list<std::pair<int, int>> rows) {
        QStringList l;
        for (auto [id, platz] : rows)
            l << CutEintrag(id, platz);
        return l;
    };
    struct Case {
        const char* what;
        QStringList cutList;
        int insert;
        // Each call holds the place moved from, the place moved to and the row's ID, in that
        // order.
        QList<Verschiebung> calls;
    };
    // The calls run one after another, and each must allow for the shift left by the one before.
    // Moving up, row 6 is still at place 6 after 5 went to 2, so the targets count up: 2, 3, 4.
    // Moving down, taking row 2 away brings row 3 to place 2, so both calls read 2 to 6; the
    // second pushes the first back to 5, and they end in order at 5 and 6.
    const QList<Case> cases = {
        {"onto the first dragged row", cut({{15, 5}, {16, 6}}), 5, {}},
        {"5, 6, 7 onto 2", cut({{15, 5}, {16, 6}, {17, 7}}), 2, {{5, 2, 15}, {5, 3, 16}, {5, 4, 17}}},
        {"2 and 3 onto 6", cut({{12, 2}, {13, 3}}), 6, {{2, 6, 12}, {2, 6, 13}}},
        {"one row down", cut({{11, 1}}), 4, {{1, 4, 11}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verschiebungen(c.cutList, c.insert), c.calls) << c.what;
}

// The first argument selects the kind: 1 groups, 2 individual, 3 pas de deux. The checks
// concentrate on the edges: zero, NULL and text that is no date.
TEST(StartfolgenLogic, TextsOfTheWindow)
{
    // Zero takes the singular form, just as one would; the plural starts at two.
    EXPECT_EQ(AnzTeilnehmerText(1, 0), QStringLiteral("(0 Gruppe)"));
    EXPECT_EQ(AnzTeilnehmerText(1, 2), QStringLiteral("(2 Gruppen)"));
    EXPECT_EQ(AnzTeilnehmerText(2, 5), QStringLiteral("(5 Einzel)"));
    EXPECT_EQ(AnzTeilnehmerText(3, 1), QStringLiteral("(1 Doppel)"));
    EXPECT_EQ(PruefungDurchgang(3, 2), QStringLiteral("3 / 2"));
    // A row without a competition, such as a pause, has no number; zero and NULL both give an
    // empty text.
    EXPECT_EQ(PruefungDurchgang(0, 1), QString());
    EXPECT_EQ(PruefungDurchgang(QVariant(), 1), QString());
    EXPECT_EQ(GemeldetText(QStringLiteral("1")), QStringLiteral("Ja"));
    EXPECT_EQ(GemeldetText(QStringLiteral("0")), QStringLiteral("Nein"));
    EXPECT_EQ(GemeldetText(QVariant()), QString());
    // Anything but "1" and "0" gives an empty text and is not taken for a No.
    EXPECT_EQ(GemeldetText(QStringLiteral("x")), QString());
    EXPECT_EQ(ParseDayDate(QStringLiteral("05.07.2025")), QDate(2025, 7, 5));
    // The prompt entry of the day list is no date, and neither is a day the calendar does not
    // have. Both must give an invalid date.
    EXPECT_FALSE(ParseDayDate(TextBitteAuswaehlen).isValid());
    EXPECT_FALSE(ParseDayDate(QStringLiteral("31.02.2025")).isValid());
    EXPECT_EQ(DauerText(45), QStringLiteral("45 min"));
}

TEST(StartfolgenLogic, TheDesignerOffersEachKindItsOwnFields)
{
    // field, offered on the tabs groups / individual / pas de deux
    const struct {
        // One row per field, with the expected answer for each of the three kinds.
        const char* field;
        bool gruppe, einzel, doppel;
    } cases[] = {{"DATEN_ID", true, false, false},   {"PRUEFUNG_ID", false, false, true},
                 {"NAME2", false, false, true},      {"PAUSEN_ID", false, true, false},
                 {"STARTPLATZ", false, true, false}, {"STARTZEIT", false, true, true},
                 {"NAME", false, true, true},        {"PFERD", true, true, true}};
    for (const auto& c : cases) {
        // Names the field in the failure message, since the checks below are the same lines for
        // every field.
        SCOPED_TRACE(c.field);
        const QString f = QString::fromLatin1(c.field);
        EXPECT_EQ(ImDesignerAngeboten(1, f), c.gruppe);
        EXPECT_EQ(ImDesignerAngeboten(2, f), c.einzel);
        EXPECT_EQ(ImDesignerAngeboten(3, f), c.doppel);
    }
    // Some fields get a title that depends on the kind: for groups the club column is headed
    // "Gruppe", while pas de deux keeps the title passed in. Fields without a special title, such
    // as PFERD, keep theirs.
    EXPECT_EQ(DesignerTitel(1, QStringLiteral("VEREIN"), QStringLiteral("Verein")), QStringLiteral("Gruppe"));
    EXPECT_EQ(DesignerTitel(3, QStringLiteral("VEREIN"), QStringLiteral("Verein")), QStringLiteral("Verein"));
    EXPECT_EQ(DesignerTitel(2, QStringLiteral("NAME"), QStringLiteral("Name")),
              QStringLiteral("Voltigierer"));
    EXPECT_EQ(DesignerTitel(3, QStringLiteral("NAME"), QStringLiteral("Name")),
              QStringLiteral("1. Voltigierer"));
    EXPECT_EQ(DesignerTitel(2, QStringLiteral("PFERD"), QStringLiteral("Pferd")), QStringLiteral("Pferd"));
}

// All tests share one database, so each has to leave it as it found it: lists are deleted again,
// and changed event days and horses are set back. A leftover list would, for instance, hide
// competition 2 from the unplanned ones.
class StartfolgenDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        // Three event days, 10 to 12 July; the day list test expects exactly these.
        exec(QStringLiteral("UPDATE CONF SET VERANSTALTER = 'RV Musterstadt', DATUMVON = DATE '2025-07-10', "
                            "DATUMBIS = DATE '2025-07-12'"));
        // Competitions 2 and 3 for individual vaulters: 1 minute per change of horse, 2 per start.
        for (int id : {2, 3})
            exec(
                QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                               "BEWERTUNGSBOGEN_ID, TITEL, RICHTERANZAHL, ISTLPO, ST_ZEIT1, ST_ZEIT2) VALUES "
                               "(%1, %1, 1, 2, 351, 'Einzel %1', 3, '1', TIME '00:01:00', TIME '00:02:00')")
                    .arg(id));
        // Two horses are needed because one test gives some entries another horse to force a horse
        // change.
        exec(QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (1, 'Zorro', '0')"));
        exec(QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (3, 'Merlin', '0')"));
        // Creates the entries 20 to 25 and enters each in competition 2. Competition 3 is left
        // without entries on purpose, to test how an empty one is offered.
        for (int i = 0; i < 6; ++i) {
            const int id = 20 + i;
            exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, LK, STARTNR) VALUES "
                                "(%1, 2, 'RV Nord', 'Name%1', 'Vorname', 'M', %1)")
                     .arg(id));
            exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, 2, 0)").arg(id));
        }
        // All on one horse, so the times run without horse changes after the first start.
        exec(QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3"));
    }
    static void TearDownTestSuite()
    {
        // The connection is closed before its server goes away.
        db.reset();
        fb.reset();
    }

    // Runs one statement in a transaction of its own and commits at once, so that transactions
    // started afterwards see the result.
    static void exec(const QString& sql)
    {
        Transaction tr(*db);
        tr.executeImmediate(sql);
        tr.commit();
    }

    // A new list of competition 2 on the window's kind of transaction, committed.
    static int newList(const QString& datum = QStringLiteral("11.07.2025"))
    {
        FbQuerySource s(*db);
        s.startTransaction();
        // Creates the list for kind 2 from competition 2 alone, which gives six rows. The ID is
        // known before the commit, but other transactions can see the list only after it.
        const int id = Erstellen(s, {2, QLatin1Char('A'), datum, {2}});
        s.commit();
        return id;
    }

    // "<DATEN_ID or PAUSEN_TEXT>@<STARTPLATZ>" per row in start order.
    static QStringList rows(int folgeId)
    {
        // Reads in a transaction of its own. It therefore shows the committed state, and changes
        // that a test has made but not yet committed do not appear.
        FbQuerySource s(*db);
        s.startTransaction();
        // A pause has no DATEN_ID, so COALESCE falls back to its text. Sorting by ID as well keeps
        // the output stable should two rows ever share a place.
        const QueryResult r =
            s.select(QStringLiteral(
                         "SELECT COALESCE(CAST(DATEN_ID AS VARCHAR(20)), PAUSEN_TEXT), STARTPLATZ, STARTZEIT "
                         "FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID ORDER BY STARTPLATZ, ID"),
                     {{QStringLiteral("ID"), folgeId}});
        s.commit();
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row[0].toString() + QLatin1Char('@') + row[1].toString();
        return out;
    }
    // Start times in order of place, cut to hours and minutes. A row without a time gives an empty
    // string, so the list still has one element per row.
    static QStringList times(int folgeId)
    {
        FbQuerySource s(*db);
        s.startTransaction();
        const QueryResult r =
            s.select(QStringLiteral("SELECT STARTZEIT FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID "
                                    "ORDER BY STARTPLATZ"),
                     {{QStringLiteral("ID"), folgeId}});
        s.commit();
        QStringList out;
        for (const QVariantList& row : r.rows)
            out << row[0].toTime().toString(QStringLiteral("HH:mm"));
        return out;
    }
    // Finds the ID of the row now at a place, as committed. IDs stay with their rows while places
    // change, so it has to be asked again after each move. Returns 0 if the place is empty.
    static int rowId(int folgeId, int platz)
    {
        FbQuerySource s(*db);
        s.startTransaction();
        const QueryResult r =
            s.select(QStringLiteral("SELECT ID FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :F "
                                    "AND STARTPLATZ = :P"),
                     {{QStringLiteral("F"), folgeId}, {QStringLiteral("P"), platz}});
        s.commit();
        return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
    }

    // Clean-up at the end of a test, so that the next one finds competition 2 unplanned again.
    static void ListeLoeschenCommitted(int folgeId)
    {
        FbQuerySource s(*db);
        s.startTransaction();
        ListeLoeschen(s, folgeId);
        s.commit();
    }

    static inline std::unique_ptr<TestFirebird> fb;
    // Needs the server above for as long as it is open.
    static inline std::unique_ptr<Connection> db;
};

TEST_F(StartfolgenDb, TheDayListFollowsTheEventDays)
{
    FbQuerySource s(*db);
    s.startTransaction();
    // With several days the list begins with the prompt, so that the user has to choose. A one-day
    // event leaves no choice, and the second check expects that single day without the prompt.
    EXPECT_EQ(Tagesliste(s), (QStringList{TextBitteAuswaehlen, QStringLiteral("10.07.2025"),
                                          QStringLiteral("11.07.2025"), QStringLiteral("12.07.2025")}));
    // Ends the reading transaction before the event days are changed, and a new one then reads the
    // changed values.
    s.commit();
    exec(QStringLiteral("UPDATE CONF SET DATUMBIS = DATUMVON"));
    s.startTransaction();
    EXPECT_EQ(Tagesliste(s), QStringList{QStringLiteral("10.07.2025")});
    s.commit();
    // Sets the three days back for the tests that follow.
    exec(QStringLiteral("UPDATE CONF SET DATUMBIS = DATE '2025-07-12'"));
}

TEST_F(StartfolgenDb, ANewListTakesTheChosenCompetitionsAndAtMostThirty)
{
    // Uses the prompt text in place of a date: a list without a chosen day must be possible. DATUM
    // then keeps the text, while DATEVALUE stays NULL.
    const int id = newList(TextBitteAuswaehlen);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(id).size(), 6);
    FbQuerySource s(*db);
    s.startTransaction();
    const QueryResult head =
        s.select(QStringLiteral("SELECT DATUM, DATEVALUE, ART_ID FROM STARTFOLGEN WHERE ID = :ID"),
                 {{QStringLiteral("ID"), id}});
    EXPECT_EQ(head.rows.first().value(0).toString(), TextBitteAuswaehlen);
    EXPECT_TRUE(head.rows.first().value(1).isNull());
    EXPECT_EQ(head.rows.first().value(2).toInt(), 2);
    // The new competition is no longer offered as unplanned; competition 3 still is.
    const QueryResult offered = s.select(SqlVorauswahl(true), {{QStringLiteral("Art_ID"), 2}});
    ASSERT_EQ(offered.rows.size(), 1);
    EXPECT_EQ(offered.rows.first().value(0).toInt(), 3);
    EXPECT_EQ(offered.rows.first().value(5).toInt(), 0); // no entries: offered, greyed
    // Without the restriction to unplanned competitions both are offered, 2 and 3.
    EXPECT_EQ(s.select(SqlVorauswahl(false), {{QStringLiteral("Art_ID"), 2}}).rows.size(), 2);

    // Thirty-one competitions are refused before anything is written.
    const int before =
        s.select(QStringLiteral("SELECT COUNT(*) FROM STARTFOLGEN"), {}).rows.first().value(0).toInt();
    NeueListe many{2, QLatin1Char('A'), QStringLiteral("10.07.2025"), {}};
    // The same competition 31 times, one more than allowed; repeats count towards the limit too.
    for (int i = 0; i < 31; ++i)
        many.pruefungen << 2;
    EXPECT_THROW(Erstellen(s, many), ZuVielePruefungen);
    // Counted in the same transaction as the refused call, so even an uncommitted row written
    // before the exception would show up.
    EXPECT_EQ(s.select(QStringLiteral("SELECT COUNT(*) FROM STARTFOLGEN"), {}).rows.first().value(0).toInt(),
              before);
    s.rollback();
    ListeLoeschenCommitted(id);
}

TEST_F(StartfolgenDb, SeveralRowsMoveTogetherAndKeepTheirOrder)
{
    const int id = newList();
    const QStringList start = rows(id); // 20@1 ... 25@6
    ASSERT_EQ(start.size(), 6);
    // Gives the entry that stood at a place before the move. Places count from 1 and the list from
    // 0, and the part before "@" is the entry's ID.
    auto daten = [&](int platz) { return start[platz - 1].section(QLatin1Char('@'), 0, 0); };
    FbQuerySource s(*db);
    s.startTransaction();
    // Rows 4, 5, 6 onto place 2.
    Verschieben(
        s, id,
        Verschiebungen(
            {CutEintrag(rowId(id, 4), 4), CutEintrag(rowId(id, 5), 5), CutEintrag(rowId(id, 6), 6)}, 2),
        nullptr);
    s.commit();
    // The three moved rows fill places 2 to 4 in their old order, and the former rows 2 and 3
    // slide down to 5 and 6.
    EXPECT_EQ(rows(id), (QStringList{daten(1) + "@1", daten(4) + "@2", daten(5) + "@3", daten(6) + "@4",
                                     daten(2) + "@5", daten(3) + "@6"}));
    // The first two rows now onto place 5: they follow in their order and close no gap open.
    const QStringList mid = rows(id);
    s.startTransaction();
    Verschieben(s, id, Verschiebungen({CutEintrag(rowId(id, 1), 1), CutEintrag(rowId(id, 2), 2)}, 5),
                nullptr);
    s.commit();
    auto d = [&](int platz) { return mid[platz - 1].section(QLatin1Char('@'), 0, 0); };
    // Both calls move from place 1 to 5. After the first, the former row 2 stands at 1; when it
    // moves to 5 it pushes the other back to 4. The former rows 3, 4 and 5 close up to places 1 to
    // 3, and row 6 is not touched.
    EXPECT_EQ(rows(id),
              (QStringList{d(3) + "@1", d(4) + "@2", d(5) + "@3", d(1) + "@4", d(2) + "@5", d(6) + "@6"}));
    ListeLoeschenCommitted(id);
}

TEST_F(StartfolgenDb, AMoveInAListWithAutomaticTimesEndsAsMoveThenStartTimes)
{
    // Two lists of the same entries, each with a pause: the one that assigns its times after
    // every change gets places and times from the move alone (the window runs no start-time
    // pass after a move); the other is moved and then given its times. Both must end alike
    // after every kind of drag, and the entries carry the places and times of their rows.
    exec(QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 1 WHERE DATEN_ID IN (22, 23) AND PRUEFUNG_ID = 2"));
    const int plain = newList();
    const int automatic = newList();
    exec(QStringLiteral("UPDATE STARTFOLGEN SET BEGINN = TIME '09:00:00', AUTOZEIT = '0' WHERE ID = %1")
             .arg(plain));
    exec(QStringLiteral("UPDATE STARTFOLGEN SET BEGINN = TIME '09:00:00', AUTOZEIT = '1' WHERE ID = %1")
             .arg(automatic));
    FbQuerySource s(*db);
    // Both lists start from the same state: a pause of 15 minutes before place 3 and one full time
    // pass. From here on any difference comes from the moves.
    for (int id : {plain, automatic}) {
        s.startTransaction();
        PauseEinfuegen(s, id, Pausenart::Pause, 15, 3);
        StartzeitVergeben(s, id);
        s.commit();
    }
    struct Drag {
        QList<int> places;
        int onto;
    };
    // Covers the last row to the top, the first to the end, a block up, a block down, a drop onto
    // itself, and two separate rows onto a place between them. Each drag starts from the result of
    // the one before.
    const QList<Drag> drags = {{{7}, 1}, {{1}, 7}, {{5, 6, 7}, 2}, {{2, 3}, 6}, {{4}, 4}, {{1, 7}, 3}};
    for (const Drag& drag : drags) {
        for (int id : {plain, automatic}) {
            // Built before the transaction starts, from the committed places; the IDs at these
            // places differ after every drag and between the two lists.
            QStringList cut;
            for (int platz : drag.places)
                cut << CutEintrag(rowId(id, platz), platz);
            s.startTransaction();
            Verschieben(s, id, Verschiebungen(cut, drag.onto), nullptr);
            // The automatic list gets no pass here: its move alone has to bring the times up to
            // date.
            if (id == plain)
                StartzeitVergeben(s, id);
            s.commit();
        }
        EXPECT_EQ(rows(automatic), rows(plain)) << drag.onto;
        EXPECT_EQ(times(automatic), times(plain)) << drag.onto;
    }
    // Six entries and the pause: no row was lost or doubled on the way.
    EXPECT_EQ(rows(automatic).size(), 7);
    // A later start with no time pass yet, and a drop whose row stands at the target already
    // (it moved since the drag began): the automatic list still ends with the pass's times.
    for (int id : {plain, automatic})
        exec(QStringLiteral("UPDATE STARTFOLGEN SET BEGINN = TIME '09:30:00' WHERE ID = %1").arg(id));
    for (int id : {plain, automatic}) {
        s.startTransaction();
        // States a move from 2 to 3 for a row that is already at 3, so no place changes. The
        // automatic list must still calculate its times from the new beginning.
        Verschieben(s, id, {{2, 3, rowId(id, 3)}}, nullptr);
        if (id == plain)
            StartzeitVergeben(s, id);
        s.commit();
    }
    EXPECT_EQ(rows(automatic), rows(plain));
    EXPECT_EQ(times(automatic), times(plain));
    // 09:30 plus the one-minute horse allowance before the first start.
    EXPECT_EQ(times(automatic).first(), QStringLiteral("09:31"));
    // The entries of the automatic list, moved last, carry its places and times.
    s.startTransaction();
    // Counts the entries whose own place and time equal those of their row. The pause has no entry
    // and drops out of the join, so six is the full number. A NULL on either side would not count
    // as equal and would lower it.
    EXPECT_EQ(
        s.select(QStringLiteral("SELECT COUNT(*) FROM STARTFOLGENDETAIL S JOIN NOTEN N ON N.DATEN_ID = "
                                "S.DATEN_ID AND N.PRUEFUNG_ID = S.PRUEFUNG_ID WHERE S.STARTFOLGEN_ID = :ID "
                                "AND N.STARTPLATZ = S.STARTPLATZ AND N.STARTZEIT = S.STARTZEIT"),
                 {{QStringLiteral("ID"), automatic}})
            .rows.first()
            .value(0)
            .toInt(),
        6);
    s.commit();
    ListeLoeschenCommitted(plain);
    ListeLoeschenCommitted(automatic);
    // Puts all entries back on one horse, because the times expected in other tests assume no
    // horse change.
    exec(QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3 WHERE PRUEFUNG_ID = 2"));
}

TEST_F(StartfolgenDb, SortingFillsThePlacesAroundThePausesInTheOrderOfTheSortColumn)
{
    // Pauses first, two together in the middle and last; the sort column runs backwards.
    const int id = newList();
    FbQuerySource s(*db);
    s.startTransaction();
    // Pauses inserted before places 1, 4 and 4 again, plus the prize-giving appended, occupy
    // places 1, 4, 5 and 10 of ten rows.
    PauseEinfuegen(s, id, Pausenart::Pause, 5, 1);
    PauseEinfuegen(s, id, Pausenart::Pause, 5, 4);
    PauseEinfuegen(s, id, Pausenart::Pause, 5, 4);
    PauseEinfuegen(s, id, Pausenart::Siegerehrung, 5, std::nullopt);
    // Entry 20 gets 80 and entry 25 gets 75, so ascending order reverses the entries. A pause has
    // no DATEN_ID, so its value becomes NULL and it has no sort value.
    s.execute(
        QStringLiteral("UPDATE STARTFOLGENDETAIL SET SORTIEREN = 100 - DATEN_ID WHERE STARTFOLGEN_ID = :ID"),
        {{QStringLiteral("ID"), id}});
    Sortieren(s, id);
    s.commit();
    // The pauses keep their places 1, 4, 5 and 10, and the entries fill the gaps from 25 down to
    // 20.
    EXPECT_EQ(rows(id), (QStringList{"Pause@1", "25@2", "24@3", "Pause@4", "Pause@5", "23@6", "22@7", "21@8",
                                     "20@9", "Siegerehrung@10"}));
    ListeLoeschenCommitted(id);
}

// The steps work on one list and build on each other, so each set of expected times includes the
// pauses inserted before it.
TEST_F(StartfolgenDb, PausesAndPrizeGivingsShiftTheStartTimes)
{
    const int id = newList();
    exec(QStringLiteral("UPDATE STARTFOLGEN SET BEGINN = TIME '10:00:00' WHERE ID = %1").arg(id));
    struct Step {
        const char* what;
        Pausenart art;
        // A negative value means that nothing is inserted and the step checks just the time pass.
        int minuten;
        std::optional<int> vor;
        int platz;
        // A pause carries the time at which it begins, and its length delays the row after it: the
        // pause at place 4 starts at 10:07, the next start follows 45 minutes later at 10:52. The
        // prize-giving goes to the end, place 8, although a place was given; it starts at 10:58,
        // and the pause behind it 20 minutes later at 11:18.
        QStringList times;
    };
    // Horse allowance 1 minute before the first start, 2 minutes per start.
    const QList<Step> steps = {
        {"none yet", Pausenart::Pause, -1, {}, 0, {"10:01", "10:03", "10:05", "10:07", "10:09", "10:11"}},
        {"45 minutes before place 4",
         Pausenart::Pause,
         45,
         4,
         4,
         {"10:01", "10:03", "10:05", "10:07", "10:52", "10:54", "10:56"}},
        {"prize-giving at the end",
         Pausenart::Siegerehrung,
         20,
         2,
         8,
         {"10:01", "10:03", "10:05", "10:07", "10:52", "10:54", "10:56", "10:58"}},
        {"pause without a focused row is appended",
         Pausenart::Pause,
         10,
         std::nullopt,
         9,
         {"10:01", "10:03", "10:05", "10:07", "10:52", "10:54", "10:56", "10:58", "11:18"}},
    };
    FbQuerySource s(*db);
    for (const Step& step : steps) {
        s.startTransaction();
        if (step.minuten >= 0) {
            EXPECT_EQ(PauseEinfuegen(s, id, step.art, step.minuten, step.vor), step.platz) << step.what;
        }
        // Inserting a pause is followed by an explicit pass, which calculates the times of all
        // rows again from the list's beginning.
        StartzeitVergeben(s, id);
        s.commit();
        EXPECT_EQ(times(id), step.times) << step.what;
    }
    s.startTransaction();
    const QueryResult pause = s.select(
        QStringLiteral(
            "SELECT DAUER, PAUSEN_ZEIT, PAUSEN_TEXT FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID AND "
            "STARTPLATZ = 4"),
        {{QStringLiteral("ID"), id}});
    // The length is held twice, as text for display and as a time of day. The second form is what
    // limits a pause to less than 24 hours.
    EXPECT_EQ(pause.rows.first().value(0).toString(), QStringLiteral("45 min"));
    EXPECT_EQ(pause.rows.first().value(1).toTime(), QTime(0, 45));
    EXPECT_EQ(pause.rows.first().value(2).toString(), TextPause);
    // A whole day or more cannot be a time of day.
    EXPECT_THROW(PauseEinfuegen(s, id, Pausenart::Pause, 24 * 60, 1), std::invalid_argument);
    s.rollback();
    ListeLoeschenCommitted(id);
}

// Three stages on one list: a delete blocked by a lock, a delete from the middle, and deletes
// until nothing is left.
TEST_F(StartfolgenDb, ADeleteClosesTheGapOrChangesNothingAndTheLastRowTakesTheList)
{
    const int id = newList();
    QStringList before = rows(id);
    before.removeLast(); // six rows: use the first five as the example
    FbQuerySource s(*db);
    // A second station edits the row at place 3: the delete fails and nothing moves.
    {
        FbQuerySource other(*db);
        other.startTransaction();
        // WITH LOCK holds the row until this transaction ends, just as an edit in progress at
        // another station would.
        other.select(QStringLiteral("SELECT ID FROM STARTFOLGENDETAIL WHERE ID = :ID FOR UPDATE WITH LOCK"),
                     {{QStringLiteral("ID"), rowId(id, 3)}});
        s.startTransaction();
        const QStringList all = rows(id);
        // The row is locked, so the delete reports a database error. The commit after it must not
        // store a half-done shift of places, which the comparison with the earlier rows proves.
        EXPECT_THROW(ZeileLoeschen(s, id, rowId(id, 3)), DatabaseError);
        s.commit();
        EXPECT_EQ(rows(id), all);
        // Releases the lock; the delete below would fail again without this.
        other.rollback();
    }
    // Without the lock: places 1 to 5 without a gap.
    const QStringList all = rows(id);
    s.startTransaction();
    // False means that the list still has rows and was kept.
    EXPECT_FALSE(ZeileLoeschen(s, id, rowId(id, 3)));
    s.commit();
    const QStringList after = rows(id);
    ASSERT_EQ(after.size(), 5);
    // The places must run from 1 to 5 without a gap, so the rows behind the deleted one have moved
    // up.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(after[i].endsWith(QStringLiteral("@%1").arg(i + 1))) << after[i].toStdString();
    EXPECT_FALSE(after.contains(all[2].section(QLatin1Char('@'), 0, 0) + QStringLiteral("@3")));
    // Deleting every row: the last one takes the list with it.
    bool listGone = false;
    for (int i = 0; i < 5; ++i) {
        s.startTransaction();
        // Place 1 each time: every delete moves the rest up, so the next row is there again. The
        // fifth call removes the last row and returns true, because the list goes with it.
        listGone = ZeileLoeschen(s, id, rowId(id, 1));
        s.commit();
    }
    EXPECT_TRUE(listGone);
    s.startTransaction();
    // The list's head record is gone too, so this test needs no clean-up at the end.
    EXPECT_TRUE(
        s.select(QStringLiteral("SELECT ID FROM STARTFOLGEN WHERE ID = :ID"), {{QStringLiteral("ID"), id}})
            .rows.isEmpty());
    s.commit();
}

// --- Pre-printed judging sheets ---

TEST(VordruckLogic, GroupingTitleFactorLineAndTemplateName)
{
    using namespace Vordruck;
    // The competition number is padded to two digits, and the round is added when the last
    // argument asks for it.
    EXPECT_EQ(PruefungTitel(3, 2, QStringLiteral("Einzel Kür"), true),
              QStringLiteral("Prüfung Nr. 03 / 2 - Einzel Kür"));
    EXPECT_EQ(PruefungTitel(3, 1, QStringLiteral("Einzel Kür"), false),
              QStringLiteral("Prüfung Nr. 03 - Einzel Kür"));
    EXPECT_EQ(PruefungTitel(12, 1, QStringLiteral("G"), false), QStringLiteral("Prüfung Nr. 12 - G"));
    // Equal factor and divisor cancel out, leaving just the equals sign. Otherwise both are
    // written with a decimal comma, and a whole number such as 2.0 appears as 2.
    EXPECT_EQ(CalcFaktorAbzug(2.0, 2.0), QStringLiteral("="));
    EXPECT_EQ(CalcFaktorAbzug(1.5, 2.0), QStringLiteral("x 1,5 : 2 ="));
    EXPECT_EQ(CalcFaktorAbzug(11.5, 18.5), QStringLiteral("x 11,5 : 18,5 ="));
    // Only a plain name inside the templates folder.
    EXPECT_TRUE(VorlageDatei(QStringLiteral("/p/Templates"), QStringLiteral("VdeBasis"))
                    .endsWith(QStringLiteral("/Templates/VdeBasis.rtm")));
    // An empty name, a path to another folder, an absolute path and a name starting with a dot all
    // give an empty result.
    for (const char* bad : {"", "../Stg", "a/b", "/etc/passwd", ".versteckt"})
        EXPECT_TRUE(VorlageDatei(QStringLiteral("/p/Templates"), QString::fromLatin1(bad)).isEmpty()) << bad;
}

// A judge position is shown either in the first set of boxes or, for horse judges, in the second
// set, whose names end in 2.
TEST(VordruckLogic, HorseJudgesAndTheJudgeCountDecideTheBoxesOfAPage)
{
    using namespace Vordruck;
    Richterdaten r;
    // Four judges means positions A to D, so E and F are hidden. Flags 0 and 3 make A and D horse
    // judges: they leave the first set and appear as shA2 and shD2, while B and C stay where they
    // are.
    r.richterAnzahl = 4;
    r.pferderichter = 2;
    r.pferderichterFlags[0] = QStringLiteral("1"); // A
    r.pferderichterFlags[3] = QStringLiteral("1"); // D
    const QMap<QString, bool> v = Sichtbarkeit(r);
    for (const char* hidden : {"shA", "shD", "shE", "shF", "lblA", "pplblRichterE", "shB2"})
        EXPECT_FALSE(v.value(QString::fromLatin1(hidden))) << hidden;
    for (const char* shown :
         {"shB", "shC", "lblC", "shA2", "shD2", "lblD2", "pplblRichterB", "pplblRichterA2"})
        EXPECT_TRUE(v.value(QString::fromLatin1(shown))) << shown;
    // Without horse judges the second set is left as the template has it; the block line only
    // on the groups' sheets.
    Richterdaten g;
    // A single judge leaves position A alone.
    g.richterAnzahl = 1;
    g.block = 7;
    g.gruppen = true;
    const QMap<QString, bool> w = Sichtbarkeit(g);
    EXPECT_TRUE(w.value(QStringLiteral("shA")));
    EXPECT_FALSE(w.value(QStringLiteral("shB")));
    // Checks with contains(), because value() returns false for a missing key as well and could
    // not tell "hide it" from "leave it alone".
    EXPECT_FALSE(w.contains(QStringLiteral("shA2")));
    // The number of the line comes from the block, here 7.
    EXPECT_TRUE(w.value(QStringLiteral("ln7")));
}

TEST_F(StartfolgenDb, AnEntryHasOneJudgeRecordPerPositionOfItsCompetition)
{
    FbQuerySource s(*db);
    s.startTransaction();
    // Committed by a transaction of its own after s was started, so the select below relies on s
    // seeing later commits.
    exec(QStringLiteral(
        "UPDATE PRUEFUNGEN SET RICHTERA = 'Frau Alpha', RICHTERC = 'Herr Gamma' WHERE ID = 2"));
    const QueryResult r = s.select(Vordruck::SqlDruck(false),
                                   {{QStringLiteral("Pruefung_ID"), 2}, {QStringLiteral("Daten_ID"), 20}});
    // Competition 2 was created with three judges, hence three records, one each for A, B and C. B
    // was given no name and still has its record.
    ASSERT_EQ(r.rows.size(), 3);
    // Finds a column by name regardless of case, which keeps the checks independent of the column
    // order. If the name is missing it returns -1, and value(-1) then yields an empty QVariant, so
    // the comparison fails without a crash.
    auto col = [&](const QString& name) {
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    EXPECT_EQ(r.rows[0].value(col(QStringLiteral("RICHTERTISCH"))).toString(), QStringLiteral("A"));
    EXPECT_EQ(r.rows[0].value(col(QStringLiteral("RICHTERNAME"))).toString(), QStringLiteral("Frau Alpha"));
    EXPECT_EQ(r.rows[2].value(col(QStringLiteral("RICHTERNAME"))).toString(), QStringLiteral("Herr Gamma"));
    // The printed name puts the first name before the surname.
    EXPECT_EQ(r.rows[1].value(col(QStringLiteral("DRUCKNAME"))).toString(), QStringLiteral("Vorname Name20"));
    EXPECT_EQ(r.rows[0].value(col(QStringLiteral("VORDRUCK"))).toString().trimmed(),
              QStringLiteral("VdeBasis"));
    EXPECT_EQ(s.select(Vordruck::SqlEintraege(true), {{QStringLiteral("Art_ID"), 2}}).rows.size(), 6);
    // Competitions 2 and 3 were both created with round 1, so there is no second round to tell
    // apart on the sheets.
    EXPECT_FALSE(Vordruck::DurchgangRelevant(s));
    s.commit();
}
