// The participants window's look-ups, local group base data and line-up copy on the
// tournament schema: a copy of the base database with the made-up base data loaded through
// the update-script reader, on a private server.
#include "DemoBaseData.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "administration/GrunddatenLokal.h"
#include "administration/GrunddatenSuche.h"
#include "administration/GruppenAufstellung.h"
#include "administration/TeilnehmerDaten.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

// One server and one database serve the whole suite, so whatever a test commits is seen by the
// tests after it. A test therefore has to delete its rows, roll back, or leave changes that the
// others can bear.
class ParticipantsDatabase : public ::testing::Test {
protected:
    // The order matters: the server must exist before the connection, and the tournament is
    // generated before the base data are loaded into the same database. An ASSERT is possible here
    // because the function returns void.
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        // The work goes on in a copy named turnier.fdb, so the base file itself is not changed.
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        TournamentGenerator(*db).generate({6, 20, 40}, 815);
        ASSERT_EQ(LoadDemoBaseData(*db, fb->folder()), 1); // the question for new base data
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the server it belongs to, the reverse of the set-up.
        db.reset();
        fb.reset();
    }

protected:
    // Commits at once in a transaction of its own, so that transactions started afterwards see the
    // change. It also stays for the following tests.
    static void exec(const QString& sql)
    {
        Transaction tr(*db);
        tr.executeImmediate(sql);
        tr.commit();
    }
    // Gives the first field of the first row. No row and a NULL field both come back as a null
    // QVariant, and toLongLong() then makes 0 of it, which a caller can use as "not found".
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // Runs one look-up as if the field had been left, with a fresh transaction per call. Because
    // this helper is used throughout, the check on the ended transaction also covers the paths
    // that find nothing or only warn.
    static GrunddatenSuche::Ergebnis leave(GrunddatenSuche::Feld feld, const QVariantMap& record)
    {
        Transaction tr(*db);
        GrunddatenSuche suche(tr);
        auto r = suche.FnNummerVerlassen(feld, record);
        // EXPECT rather than ASSERT: an ASSERT returns without a value and does not compile in a
        // function that has a result.
        EXPECT_FALSE(tr.isActive()); // the look-up ends its transaction
        return r;
    }

    // Static because the suite's set-up and tear-down run without a test object.
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

TEST_F(ParticipantsDatabase, ADuplicateNumberAboveThirtyTwoBitsIsFoundWithinTheKindOnly)
{
    // ART_ID 2 is an individual, 1 a group. The number is above 2147483647 and would not survive a
    // 32-bit conversion. No LK is set, which the check on the pair below relies on.
    exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, FN_NUMMER) "
                        "VALUES (9001, 2, 'Groß', 'Greta', 'RFV Großdorf', 3000000001)"));
    const QString nr = QStringLiteral("3000000001");
    // A second individual vaulter with the number: the warning, and the number is removed.
    const auto twice = leave(GrunddatenSuche::Feld::Einzel,
                             {{QStringLiteral("ID"), QVariant()}, {QStringLiteral("FN_NUMMER"), nr}});
    EXPECT_EQ(twice.Warnung, GrunddatenSuche::WarnungVoltigierer);
    // A key with a null value tells the caller to clear the field; a key that is absent leaves the
    // field as it is. With a duplicate the number is cleared and no base data are offered, hence
    // no NAME.
    EXPECT_TRUE(twice.Werte.contains(QStringLiteral("FN_NUMMER")));
    EXPECT_TRUE(twice.Werte.value(QStringLiteral("FN_NUMMER")).isNull());
    EXPECT_FALSE(twice.Werte.contains(QStringLiteral("NAME")));
    // The record itself is no duplicate of itself.
    const auto self = leave(GrunddatenSuche::Feld::Einzel,
                            {{QStringLiteral("ID"), 9001}, {QStringLiteral("FN_NUMMER"), nr}});
    EXPECT_TRUE(self.Warnung.isEmpty());
    // The same number on a group or the first vaulter of a pair passes; the pair gets the
    // base data of the 64-bit number.
    EXPECT_TRUE(leave(GrunddatenSuche::Feld::Gruppe, {{QStringLiteral("FN_NUMMER"), nr}}).Warnung.isEmpty());
    const auto pair = leave(GrunddatenSuche::Feld::Doppel1, {{QStringLiteral("FN_NUMMER"), nr}});
    EXPECT_TRUE(pair.Warnung.isEmpty());
    EXPECT_EQ(pair.Werte.value(QStringLiteral("NAME")).toString(), QStringLiteral("Groß"));
    // The inserted row has no LK, so "L" can only come from the base data and not from the
    // existing participant.
    EXPECT_EQ(pair.Werte.value(QStringLiteral("LK")).toString(), QStringLiteral("L"));
    // A group whose number another group has.
    exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, GRUPPE, VEREIN, FN_NUMMER) "
                        "VALUES (9002, 1, 'Beispielhausen I', 'VV Beispielhausen', 20000001)"));
    // The record carries no ID, so the row 9002 counts as another group.
    EXPECT_EQ(
        leave(GrunddatenSuche::Feld::Gruppe, {{QStringLiteral("FN_NUMMER"), QStringLiteral("20000001")}})
            .Warnung,
        GrunddatenSuche::WarnungGruppe);
    // The next test looks up group 20000001 and expects base data; with 9002 still present it
    // would meet the duplicate instead. The checks above are EXPECTs, so a failed one does not
    // skip this clean-up.
    exec(QStringLiteral("DELETE FROM DATEN WHERE ID IN (9001, 9002)"));
}

TEST_F(ParticipantsDatabase, BaseDataFillOnlyTheFieldsStillEmpty)
{
    // A name typed before the number stays; the rest comes from the base data.
    const auto r =
        leave(GrunddatenSuche::Feld::Einzel, {{QStringLiteral("FN_NUMMER"), QStringLiteral("10000001")},
                                              {QStringLiteral("NAME"), QStringLiteral("Eigen")},
                                              {QStringLiteral("LK"), QString()}});
    EXPECT_FALSE(r.Werte.contains(QStringLiteral("NAME")));
    EXPECT_EQ(r.Werte.value(QStringLiteral("VORNAME")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(r.Werte.value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Musterstadt"));
    EXPECT_EQ(r.Werte.value(QStringLiteral("GEBJAHR")).toString(), QStringLiteral("2008"));
    EXPECT_EQ(r.Werte.value(QStringLiteral("LK")).toString(), QStringLiteral("M"));
    EXPECT_EQ(r.Werte.value(QStringLiteral("GESCHLECHT")).toString(), QStringLiteral("D"));
    EXPECT_EQ(r.Werte.value(QStringLiteral("LANDESVERBAND")).toString(), QStringLiteral("Westfalen"));

    // A group brings its contact person, deciphered.
    const auto g =
        leave(GrunddatenSuche::Feld::Gruppe, {{QStringLiteral("FN_NUMMER"), QStringLiteral("20000001")},
                                              {QStringLiteral("TELEFON"), QStringLiteral("0800 1")}});
    EXPECT_EQ(g.Werte.value(QStringLiteral("GRUPPE")).toString(), QStringLiteral("Beispielhausen I"));
    EXPECT_EQ(g.Werte.value(QStringLiteral("LK")).toString(), QStringLiteral("M*"));
    // The look-up goes two steps: the group's number leads to the contact's number, and that to
    // name, mobile and e-mail.
    EXPECT_EQ(g.Werte.value(QStringLiteral("FN_NUMMER_AP")).toLongLong(), 40000001);
    EXPECT_EQ(g.Werte.value(QStringLiteral("ANSPRECHPARTNER")).toString(), QStringLiteral("Petra Pfeffer"));
    EXPECT_EQ(g.Werte.value(QStringLiteral("HANDY")).toString(), QStringLiteral("0170 1234567"));
    EXPECT_EQ(g.Werte.value(QStringLiteral("EMAIL")).toString(), QStringLiteral("petra.pfeffer@example.org"));
    // The typed telephone number wins over the base data, by the same rule as for names.
    EXPECT_FALSE(g.Werte.contains(QStringLiteral("TELEFON")));

    // The contact number alone; umlauts survive the cipher, an empty mobile fills nothing.
    const auto ap = leave(GrunddatenSuche::Feld::Ansprechp,
                          {{QStringLiteral("FN_NUMMER_AP"), QStringLiteral("40000002")}});
    EXPECT_EQ(ap.Werte.value(QStringLiteral("ANSPRECHPARTNER")).toString(), QStringLiteral("Jörg Übermut"));
    // Leaving the key out, rather than returning an empty text, keeps the caller from overwriting
    // the field.
    EXPECT_FALSE(ap.Werte.contains(QStringLiteral("HANDY")));

    // The second vaulter of a pair without a club of its own takes the first one's.
    const auto second =
        leave(GrunddatenSuche::Feld::Doppel2, {{QStringLiteral("FN_NUMMER2"), QStringLiteral("10000003")},
                                               {QStringLiteral("VEREIN"), QStringLiteral("RV Nord")}});
    EXPECT_EQ(second.Werte.value(QStringLiteral("NAME2")).toString(), QStringLiteral("Probst"));
    EXPECT_EQ(second.Werte.value(QStringLiteral("VEREIN2")).toString(), QStringLiteral("RV Nord"));

    // Nothing for an unknown number, a text that is no number, or an empty field.
    for (const char* text : {"77777777", "12x", ""})
        EXPECT_TRUE(
            leave(GrunddatenSuche::Feld::Einzel, {{QStringLiteral("FN_NUMMER"), QString::fromUtf8(text)}})
                .Werte.isEmpty())
            << text;
}

TEST_F(ParticipantsDatabase, LocalGroupsAreStoredByNameAndRecalledExactly)
{
    // The inputs of the decision: the option, whether the competition is LPO, the federation
    // number and the group's name, followed by the expected answer.
    struct Case {
        bool option, lpo;
        QVariant fn;
        const char* gruppe;
        bool stored;
    };
    // The first row is the plain case that is stored, and a number of 0 counts like none. The four
    // refused rows differ from the first in one value each: option off, LPO, a real number, an
    // empty name.
    const Case cases[] = {
        {true, false, QVariant(), "Spielgruppe", true},   {true, false, 0, "Spielgruppe", true},
        {false, false, QVariant(), "Spielgruppe", false}, {true, true, QVariant(), "Spielgruppe", false},
        {true, false, 20000001, "Spielgruppe", false},    {true, false, QVariant(), "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(GrunddatenLokal::SollSpeichern(c.option, c.lpo, c.fn, QString::fromUtf8(c.gruppe)),
                  c.stored)
            << c.option << c.lpo << c.fn.toString().toStdString();

    // Saving and reading share this transaction, so the rows are visible without a commit and the
    // rollback at the end removes them.
    Transaction tr(*db);
    GrunddatenLokal lokal(tr);
    QVariantMap werte{{QStringLiteral("VEREIN"), QStringLiteral("RV Spiel")},
                      {QStringLiteral("LK"), QStringLiteral("E")},
                      {QStringLiteral("LONGE"), QStringLiteral("Lara Longe")},
                      {QStringLiteral("N1"), QStringLiteral("Klein")},
                      {QStringLiteral("J1"), QStringLiteral("2015")}};
    // The result tells whether the name was already there: false for the first save, true for the
    // update.
    EXPECT_FALSE(lokal.Speichern(QStringLiteral("Die Wilden"), werte));
    // Replaces the value under the existing key; the other values stay, so the read below must
    // show the new LK beside the old N1.
    werte.insert(QStringLiteral("LK"), QStringLiteral("A"));
    EXPECT_TRUE(lokal.Speichern(QStringLiteral("Die Wilden"), werte)); // the second save updates
    const auto row = lokal.Lesen(QStringLiteral("Die Wilden"));
    // Stops here when nothing was found, since the lines below dereference the result.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("LK")).toString(), QStringLiteral("A"));
    EXPECT_EQ(row->value(QStringLiteral("N1")).toString(), QStringLiteral("Klein"));
    EXPECT_EQ(row->value(QStringLiteral("LONGE")).toString(), QStringLiteral("Lara Longe"));
    EXPECT_FALSE(lokal.Lesen(QStringLiteral("die wilden"))); // the name counts exactly
    tr.rollback();
}

TEST_F(ParticipantsDatabase, TheLineUpCopyReachesEveryOtherEntryWithAnEmptyNumberAsNull)
{
    // A group with two entries.
    const qint64 group =
        scalar(QStringLiteral("SELECT FIRST 1 D.ID FROM DATEN D WHERE D.ART_ID = 1")).toLongLong();
    const QVariant first =
        scalar(QStringLiteral("SELECT FIRST 1 PRUEFUNG_ID FROM NOTEN WHERE DATEN_ID = %1").arg(group));
    const QVariant other =
        scalar(QStringLiteral("SELECT FIRST 1 ID FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = 1 AND ID <> %1")
                   .arg(first.toInt()));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(other.isNull());
    // The second entry has to be committed before the transaction below starts, so that it is
    // visible there.
    exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, %2, 0)").arg(group).arg(other.toInt()));

    Transaction tr(*db);
    // The given competition is left out of the search; without the entry just added, the answer
    // could be no.
    EXPECT_TRUE(GruppenAufstellung::HatAndereEintraege(tr, group, first.toInt()));
    // The braces start the whole array empty, so the places not set below are copied as empty
    // ones. N3 checks this further down.
    GruppenAufstellung::Zeilen z{};
    z[0] = {QStringLiteral("Erste"), QStringLiteral("Eva"), QStringLiteral("2010"),
            QVariant(qlonglong(3000000002))};
    z[1] = {QStringLiteral("Zweite"), QStringLiteral("Zoe"), QStringLiteral("2011"), QVariant()};
    // Entries in competitions other than the given one are written. The group may have more than
    // the one added here, so the count has only a lower bound.
    EXPECT_GE(GruppenAufstellung::Uebertragen(tr, group, first.toInt(), z), 1);
    // scalar reads in a transaction of its own and sees the copied line-up only after this commit.
    tr.commit();
    // Looks at the entry that received the copy. Array index 0 is stored in N1 and FN_NUMMER1,
    // index 1 in N2 and FN_NUMMER2.
    const QString where =
        QStringLiteral(" FROM NOTEN WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2").arg(group).arg(other.toInt());
    EXPECT_EQ(scalar(QStringLiteral("SELECT N2") + where).toString(), QStringLiteral("Zweite"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT FN_NUMMER1") + where).toLongLong(), 3000000002LL);
    // A vaulter without a number must give NULL; a stored 0 would fail here.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT FN_NUMMER2") + where).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT N3") + where).isNull());

    // A group entered once is never asked.
    const qint64 single = scalar(QStringLiteral("SELECT FIRST 1 D.ID FROM DATEN D WHERE D.ART_ID = 1 AND "
                                                "(SELECT COUNT(*) FROM NOTEN N WHERE N.DATEN_ID = D.ID) = 1"))
                              .toLongLong();
    // 0 means that no group has exactly one entry; this part is then passed over without a
    // failure.
    if (single) {
        Transaction t2(*db, TransactionParams::reader());
        const int pr =
            scalar(QStringLiteral("SELECT PRUEFUNG_ID FROM NOTEN WHERE DATEN_ID = %1").arg(single)).toInt();
        EXPECT_FALSE(GruppenAufstellung::HatAndereEintraege(t2, single, pr));
    }
}

TEST_F(ParticipantsDatabase, TheListReadsTheEntrysStartNumberWhenNumbersAreGivenPerCompetition)
{
    const qint64 vaulter =
        scalar(
            QStringLiteral(
                "SELECT FIRST 1 DATEN_ID FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID WHERE D.ART_ID = 2"))
            .toLongLong();
    // Two different numbers show which table the query read: 11 comes from the participant, 77
    // from the entry.
    exec(QStringLiteral("UPDATE DATEN SET STARTNR = 11 WHERE ID = %1").arg(vaulter));
    // Sets the number on every entry of the vaulter, so the result does not depend on which entry
    // the query returns first.
    exec(QStringLiteral("UPDATE NOTEN SET STARTNR = 77 WHERE DATEN_ID = %1").arg(vaulter));
    for (const bool perCompetition : {false, true}) {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, TeilnehmerDaten::SqlRefresh(perCompetition));
        q.param(QStringLiteral("ID")) = Value(vaulter);
        q.execute();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.field(QStringLiteral("STARTNR")).toInt(), perCompetition ? 77 : 11);
        // PR_ID is filled when the join has found an entry, in both modes.
        EXPECT_FALSE(q.field(QStringLiteral("PR_ID")).isNull());
        // The column list has STARTNR only while the number belongs to the participant; in the
        // other mode it must be missing there, although the query still returns it.
        EXPECT_EQ(TeilnehmerDaten::Spalten(perCompetition).contains(QStringLiteral("STARTNR")),
                  !perCompetition);
        // The list of the kind runs on the real joins.
        Statement all(tr, TeilnehmerDaten::SqlListe(perCompetition));
        all.param(QStringLiteral("ART_ID")) = Value(2);
        all.execute();
        EXPECT_TRUE(all.next());
    }
}
