// The entries and championships of the participants window: activating and deactivating
// competitions, the entry fields and what follows their save, championship rows with their
// pre-scores; on a generated tournament on a private server, driven from the keyboard.
#include "FirebirdHost.h"
#include "TeilnehmerFensterTest.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/administration/IdFeldLink.h"
#include "windows/administration/MarkierteTabBar.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

// Drives a real participants window through keys and widget calls, then reads the result back with
// SQL to see what reached the database. SetUpTestSuite builds one database copy that the tests
// share, so rows written by one test are there for the next; the tests mostly keep apart by using
// participants of their own from 7101 upwards. A test scripts its answers in ScriptedMessageUi,
// calls open(), picks a participant and a competition tab, acts, and calls SpeichernPruefen where
// an edit has to be saved. Widgets are reached through seite(2), the individuals' page, and
// questions put to the user are collected in ui.asked.
class EintraegeFenster : public TeilnehmerFensterTest {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("eintraege.fdb")));
        TournamentGenerator(*db).generate({6, 24, 40}, 4712);
        // Individual competitions of our own: an LPO one with fee, two whose captions are cut
        // alike, and participants without entries.
        const QString pruefung = QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, "
            "ISTLPO, NENNGELD) SELECT %1, %2, %3, 2, MIN(ID), 'Eigene', 2, '1', 20 FROM BEWERTUNGSBOEGEN "
            "WHERE PRUEFUNGSART_ID = 2 AND LPO = '%4'");
        // Chained arg() calls fill the markers in ascending order: ID, NUMMER, DURCHGANG, and the
        // LPO value that selects the sheet. MIN(ID) makes the SELECT return exactly one row
        // however many sheets match, so one call inserts one competition. 701 and 702 become
        // rounds 1 and 2 of number 901.
        execSql(pruefung.arg(701).arg(901).arg(1).arg(1));
        execSql(pruefung.arg(702).arg(901).arg(2).arg(1));
        // With captions built like " 901 / 1 ", numbers 123456 / 1 and 123456 / 2 differ just in
        // the round at the end, which the cut removes. That leaves two tabs with equal text and
        // different ids.
        execSql(pruefung.arg(703).arg(123456).arg(1).arg(0));
        execSql(pruefung.arg(704).arg(123456).arg(2).arg(0));
        // The marker %1 stands twice and arg() replaces both, so 7101 is named Eintrag7101.
        // ZUZAHLEN starts at 0, which lets a test read a booked fee directly as the amount due.
        for (int id : {7101, 7102, 7103, 7104})
            execSql(QStringLiteral(
                        "INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK, ZUZAHLEN, "
                        "GEZAHLT) VALUES (%1, 2, 'Eintrag%1', 'Eva', 'RV Nord', 'D', 'L', 0, 0)")
                        .arg(id));
        // An FN_NUMMER of just "DE" counts as no registration number: choosing this horse in an
        // LPO competition brings up the warning, while 8802 passes without one.
        execSql(QStringLiteral(
            "INSERT INTO PFERDE (ID, NAME, FN_NUMMER, KOPFNUMMER) VALUES (8801, 'Ohne Nummer', "
            "'DE', 901)"));
        execSql(
            QStringLiteral("INSERT INTO PFERDE (ID, NAME, FN_NUMMER, KOPFNUMMER) VALUES (8802, 'Mit Nummer', "
                           "'DE 431310000001', 902)"));
        // The lunger test gets from 8901 to 8902 with a single Down key, so these two names must
        // stay neighbours in the lunger list whatever the generator adds.
        execSql(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME) VALUES (8901, 'Aaron Erster')"));
        execSql(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME) VALUES (8902, 'Aaron Zweiter')"));
        // ANZ_VORNOTEN decides which pre-score fields show: with 1 edVornote1 is shown and
        // edVornote2 hidden, with 0 both are hidden.
        execSql(
            QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN) VALUES "
                           "(91, 2, 'AA Eine Vornote', 1)"));
        execSql(
            QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN) VALUES "
                           "(92, 2, 'AB Keine Vornote', 0)"));
    }

    std::unique_ptr<TfrmTeilnehmer> open()
    {
        TeilnehmerUmgebung env;
        env.Optionen = [] { return TeilnehmerOptionen{}; };
        env.Vereinsliste = [] { return QStringList{}; };
        // The lambdas capture the fixture and read ansage and exec when the window asks, so the
        // window must not outlive the fixture. The tests hold it in a local variable, which is
        // gone before the fixture is.
        env.IstAnsage = [this] { return ansage; };
        env.Ausfuehrung = [this] { return exec.get(); };
        auto w = std::make_unique<TfrmTeilnehmer>(nullptr, env);
        w->resize(1500, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        // The individuals' page on one of our participants.
        QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
        return w;
    }
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the old row.
    // A participant with several entries has several rows with the same ID; where a particular
    // entry matters, locateRowKey is used instead.
    static void gehe(TfrmTeilnehmer& w, qint64 id) { ASSERT_TRUE(w.qry()->locate(QStringLiteral("ID"), id)); }
    static void tab(TfrmTeilnehmer& w, int pruefungId)
    {
        // Tabs are found by competition id because captions can be equal. A competition without a
        // tab gives a negative index, which the ASSERT stops before it reaches setCurrentIndex.
        MarkierteTabBar* tc = w.seite(2).tcPruefungen;
        const int index = tc->indexOfId(pruefungId);
        ASSERT_GE(index, 0);
        tc->setCurrentIndex(index);
    }
    static QVariant scalar(const QString& sql)
    {
        // A new transaction per call sees what was committed before it. Firebird does not show
        // another transaction's uncommitted rows, so a value found here has really been saved and
        // not merely typed. Without a row the result is an empty QVariant, which toInt() turns
        // into 0 and toString() into an empty text.
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        // Focus and shortcuts need an active window. The key then goes to the focused child of w,
        // as it would for a user, and to w itself when the focus is elsewhere or nowhere.
        QApplication::setActiveWindow(w->window());
        QWidget* target = QApplication::focusWidget();
        if (!target || !w->isAncestorOf(target))
            target = w;
        QTest::keyClick(target, key, mod);
    }
    // Answers the questions by their first words; everything else with its default.
    static ModalResult antworte(const MessageRequest& r, const QMap<QString, ModalResult>& antworten)
    {
        // QMap walks its keys in sorted order, so if one prefix began with another the shorter one
        // would win. Keys passed together should therefore not overlap.
        for (auto it = antworten.cbegin(); it != antworten.cend(); ++it) {
            if (r.text.startsWith(it.key()))
                return it.value();
        }
        return r.defaultButton;
    }

    bool ansage = false;
};

TEST_F(EintraegeFenster, ActivatingAndDeactivatingAnEntryFromTheKeyboard)
{
    // The yes lets the deactivation go ahead, the no keeps the fee. "Sie haben" begins the
    // question about carrying horse and lunger over to other entries; it is answered here although
    // the test expects it not to come up.
    ScriptedMessageUi ui([](const MessageRequest& r) {
        return antworte(r, {{QStringLiteral("Wenn Sie den Teilnehmer"), mrYes},
                            {QStringLiteral("Soll das Nenngeld"), mrNo},
                            {QStringLiteral("Sie haben"), mrNo}});
    });
    auto w = open();
    gehe(*w, 7101);
    tab(*w, 701);
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    // Without an entry the participant can just be activated, and the entry fields stay locked
    // because there is no record behind them.
    EXPECT_TRUE(s.btnAktivieren->isEnabled());
    EXPECT_FALSE(s.btnDeaktivieren->isEnabled());
    EXPECT_FALSE(s.cbPferd->isEnabled());
    EXPECT_EQ(s.tcPruefungen->tabText(s.tcPruefungen->currentIndex()), QStringLiteral(" 901 / 1 "));

    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7101 AND PRUEFUNG_ID = 701"))
                  .toInt(),
              1);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 7101")).toInt(), 0);
    // ZUZAHLEN was inserted as 0 and competition 701 has a NENNGELD of 20, so the activation must
    // book exactly 0 + 20 = 20.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7101")).toDouble(), 20.0);
    // A row key is the participant's ID, a dot and the competition's ID. After the activation the
    // current row has to be the new entry, not merely the participant.
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("7101.701"));
    EXPECT_TRUE(s.tcPruefungen->isMarkiert(s.tcPruefungen->indexOfId(701)));
    EXPECT_EQ(QApplication::focusWidget(), s.cbLonge);
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());
    EXPECT_FALSE(s.btnAktivieren->isEnabled());
    EXPECT_EQ(s.lbStatus->currentItem()->text(), QStringLiteral("nicht ausgeschieden"));
    // A null override cursor means that any wait cursor set during the activation has been taken
    // off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Lets pending layout and paint events run, so the picture shows the state after the
    // activation.
    QApplication::processEvents();
    grab(w.get(), QStringLiteral("teilnehmer-eintrag"));

    // The lunger and the horse from their lists, "Gemeldet" and the state, saved by the next
    // participant key: the horse without registration number in an LPO competition is warned of.
    press(w.get(), Qt::Key_Down); // lunger list: the first lunger
    EXPECT_EQ(w->qryDetail()->state(), RecordSet::State::Edit);
    s.cbPferd->setFocus();
    // setCurrentIndex emits no activated signal, so the horse has to be picked by key. The list is
    // placed one row above it and Down does the rest; for a horse at index 0 that means starting
    // at -1, the empty selection.
    s.cbPferd->setCurrentIndex(-1);
    const int ohne = s.cbPferd->findText(QStringLiteral("Ohne Nummer"));
    ASSERT_GE(ohne, 0);
    s.cbPferd->setCurrentIndex(ohne - 1);
    press(w.get(), Qt::Key_Down);
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("PFERDE_ID")).toInt(), 8801);
    EXPECT_EQ(s.lblKopfnr->text(), QStringLiteral("901"));
    s.chbGemeldet->setFocus();
    press(w.get(), Qt::Key_Space);
    s.lbStatus->setFocus();
    press(w.get(), Qt::Key_Down);
    // Saving also puts its questions to the user, so what ui.asked holds afterwards includes the
    // warning about the horse.
    w->SpeichernPruefen(false);
    // In SQL a NULL operand makes the whole || expression NULL. The text 8801/1/1 thus proves that
    // horse, GEMELDET and STATUS_ID are all filled.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PFERDE_ID || '/' || GEMELDET || '/' || STATUS_ID FROM NOTEN WHERE "
                              "DATEN_ID = 7101"))
            .toString(),
        QStringLiteral("8801/1/1"));
    // ui.asked has been collecting since the window opened. A single text therefore also shows
    // that the activation itself asked nothing.
    QStringList texte;
    for (const MessageRequest& r : ui.asked)
        texte << r.text;
    // 7101 has no other entry, so nothing is asked about taking horse and lunger over.
    ASSERT_EQ(texte.size(), 1) << texte.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(
        texte[0].startsWith(QStringLiteral("Für das Pferd Ohne Nummer wurde keine Eintragungsnummer")))
        << texte.join(QLatin1Char('|')).toStdString();

    // Deactivating asks twice; "Nein" to the fee still deactivates and keeps the fee.
    ui.asked.clear();
    s.btnDeaktivieren->click();
    // ASSERT rather than EXPECT, because the next lines index the first two questions.
    ASSERT_EQ(ui.asked.size(), 2);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Achtung"));
    EXPECT_EQ(ui.asked[1].text, QStringLiteral("Soll das Nenngeld reduziert werden?"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7101")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 7101")).toInt(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = 7101")).toDouble(), 20.0);
    // Row 7101.701 has gone with the entry, but the participant remains in the list and must still
    // be the current one.
    EXPECT_EQ(w->qry()->value(QStringLiteral("ID")).toLongLong(), 7101);
    EXPECT_FALSE(s.tcPruefungen->isMarkiert(s.tcPruefungen->indexOfId(701)));
    EXPECT_TRUE(s.btnAktivieren->isEnabled());
    EXPECT_TRUE(s.cbPferd->currentText().isEmpty());
    w->close();
}

// Activates the second of two look-alike tabs. A lookup by caption could land on 703, so the
// database, the tab marks and the buttons are each checked against the id.
TEST_F(EintraegeFenster, CompetitionsWhoseCaptionsAreCutAlikeAreTellApartByTheirId)
{
    ScriptedMessageUi ui;
    auto w = open();
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    const int a = s.tcPruefungen->indexOfId(703);
    const int b = s.tcPruefungen->indexOfId(704);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(s.tcPruefungen->tabText(a), s.tcPruefungen->tabText(b));
    gehe(*w, 7102);
    tab(*w, 704);
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    // LIST joins the ids of the participant's entries. The bare text 704 shows that this entry
    // exists and that none was made for 703.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(PRUEFUNG_ID) FROM NOTEN WHERE DATEN_ID = 7102")).toString(),
              QStringLiteral("704"));
    EXPECT_TRUE(s.tcPruefungen->isMarkiert(b));
    EXPECT_FALSE(s.tcPruefungen->isMarkiert(a));
    // The first of the two shows the participant as not entered.
    tab(*w, 703);
    EXPECT_TRUE(s.btnAktivieren->isEnabled());
    EXPECT_FALSE(s.btnDeaktivieren->isEnabled());
    tab(*w, 704);
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());
    // Coming back to the tab also brings the list back to the row of this entry, so tab and
    // current row stay in step.
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("7102.704"));
    w->close();
}

TEST_F(EintraegeFenster, AFailingActivationIsShownAndUndoneAndTheWindowGoesOn)
{
    ScriptedMessageUi ui;
    // Inserted before open() so that the window builds a tab for it. It has to be a competition of
    // its own, since the test deletes it again and the other tests rely on 701 to 704.
    execSql(QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                           "BEWERTUNGSBOGEN_ID, TITEL, RICHTERANZAHL, "
                           "ISTLPO) SELECT 705, 950, 1, 2, MIN(ID), 'Gleich weg', 2, '1' FROM "
                           "BEWERTUNGSBOEGEN WHERE PRUEFUNGSART_ID = 2"));
    auto w = open();
    gehe(*w, 7103);
    tab(*w, 705);
    // Another station removes the competition meanwhile.
    execSql(QStringLiteral("DELETE FROM PRUEFUNGEN WHERE ID = 705"));
    // The tab still carries id 705, so the activation goes ahead with a competition that no longer
    // exists.
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].icon, MessageIcon::Error);
    // The failure path must restore the cursor too; otherwise the window would seem busy after the
    // message is closed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7103")).toInt(), 0);
    // The window goes on: another competition is activated.
    tab(*w, 702);
    // A second activation for the same participant works only if the failed one left no
    // half-finished work behind.
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7103 AND PRUEFUNG_ID = 702"))
                  .toInt(),
              1);
    w->close();
}

TEST_F(EintraegeFenster, AChangedLungerGoesToTheOtherEntriesOnlyWhenAskedFor)
{
    // Two entries are needed because the question about taking the lunger over comes up only when
    // the participant has another entry. They are made before open(), so the first list already
    // holds both.
    execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(7104, 701, 0)"));
    execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(7104, 702, 0)"));
    execSql(
        QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 8802, LONGENFUEHRER_ID = 8901 WHERE DATEN_ID = 7104"));
    // Captured by reference, so the same script can say yes in the first half and no in the
    // second.
    ModalResult antwort = mrYes;
    ScriptedMessageUi ui([&antwort](const MessageRequest& r) {
        return r.text.startsWith(QStringLiteral("Sie haben")) ? antwort : r.defaultButton;
    });
    auto w = open();
    // 7104 has two rows with the same ID, so the row is located by its full key; the competition
    // tab must follow to 701.
    ASSERT_TRUE(w->qry()->locateRowKey(QStringLiteral("7104.701")));
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    EXPECT_EQ(s.tcPruefungen->currentId(), 701);
    EXPECT_EQ(s.cbLonge->currentText(), QStringLiteral("Aaron Erster"));
    s.cbLonge->setFocus();
    press(w.get(), Qt::Key_Down);
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("LONGENFUEHRER_ID")).toInt(), 8902);
    w->SpeichernPruefen(false);
    ASSERT_EQ(ui.asked.size(), 1); // a registered horse: no warning
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("Sie haben den Longenführer geändert.")));
    // Both entries hold the same pair after the yes, so the order in which LIST returns them does
    // not matter.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT LIST(PFERDE_ID || '/' || LONGENFUEHRER_ID) FROM NOTEN WHERE DATEN_ID = "
                              "7104"))
            .toString(),
        QStringLiteral("8802/8902,8802/8902"));

    // Horse and lunger changed, "Nein": only this entry.
    antwort = mrNo;
    ui.asked.clear();
    tab(*w, 702);
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("7104.702"));
    s.cbLonge->setFocus();
    // Up takes entry 702 from 8902 back to 8901, while 701 keeps 8902 from the first half. The
    // differing values show whether the no was respected.
    press(w.get(), Qt::Key_Up);
    s.cbPferd->setFocus();
    press(w.get(), Qt::Key_Up);
    w->SpeichernPruefen(false);
    // Which horse lies above "Mit Nummer" depends on the generated data, and it may bring its own
    // warning first. That is why the last question is checked and not the number of questions, and
    // why the new horse of 702 is not compared.
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_TRUE(
        ui.asked.last().text.startsWith(QStringLiteral("Sie haben Pferd und Longenführer geändert.")));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT PFERDE_ID || '/' || LONGENFUEHRER_ID FROM NOTEN WHERE DATEN_ID = 7104 "
                              "AND PRUEFUNG_ID = 701"))
            .toString(),
        QStringLiteral("8802/8902"));
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT LONGENFUEHRER_ID FROM NOTEN WHERE DATEN_ID = 7104 AND PRUEFUNG_ID = 702"))
                  .toInt(),
              8901);
    w->close();
}

TEST_F(EintraegeFenster, ChampionshipRowsWithTheirPreScores)
{
    ScriptedMessageUi ui([](const MessageRequest& r) {
        return antworte(r, {{QStringLiteral("Wenn Sie den Teilnehmer für diese Meisterschaft"), mrYes}});
    });
    auto w = open();
    gehe(*w, 7102);
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    // Page 1 of pgcPruefungen holds the championships; it is shown here because kind 2 has some.
    ASSERT_TRUE(s.pgcPruefungen->isTabVisible(1));
    s.pgcPruefungen->setCurrentIndex(1);
    MarkierteTabBar* tc = s.tcMeisterschaften;
    tc->setCurrentIndex(tc->indexOfId(91));
    EXPECT_EQ(s.lblTitel->text(), QStringLiteral("AA Eine Vornote"));
    EXPECT_TRUE(s.btnMAktivieren->isEnabled());
    // isHidden() asks about the field itself, whereas isVisible() would also be false when a
    // parent is not shown.
    EXPECT_FALSE(s.edVornote1->isHidden());
    EXPECT_TRUE(s.edVornote2->isHidden());
    s.btnMAktivieren->click();
    // One NULL among the seven columns would make the sum and the whole text NULL. 0/1 therefore
    // shows that the new row starts with zeros and not with NULLs, and that it is flagged as
    // changed.
    EXPECT_EQ(
        scalar(
            QStringLiteral(
                "SELECT CAST(VORNOTE1 + VORNOTE2 + PRUEFUNG1 + PRUEFUNG4 + ENDERGEBNIS + PLATZ + "
                "PLATZP4 AS INTEGER) || '/' || GEAENDERT FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7102"))
            .toString(),
        QStringLiteral("0/1"));
    EXPECT_TRUE(tc->isMarkiert(tc->indexOfId(91)));
    EXPECT_EQ(QApplication::focusWidget(), s.edVornote1);
    QApplication::processEvents();
    grab(w.get(), QStringLiteral("teilnehmer-meisterschaft"));

    // The calculation clears the flag; typing a pre-score sets it again through the database.
    execSql(QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0' WHERE DATEN_ID = 7102"));
    // The flag was reset past the window, so its record is read again before the edit starts from
    // it.
    w->qryMDetail()->refresh();
    s.edVornote1->setFocus();
    s.edVornote1->selectAll();
    QTest::keyClicks(s.edVornote1, QStringLiteral("7.25"));
    QTest::keyClick(s.edVornote1, Qt::Key_Tab);
    w->SpeichernPruefen(false);
    // How VORNOTE1 prints depends on the scale of the column, so just the last two characters, the
    // slash and the flag, are compared here. The number itself is checked next as a double; 7.25
    // has an exact binary form.
    EXPECT_EQ(scalar(QStringLiteral("SELECT VORNOTE1 || '/' || GEAENDERT FROM MEISTERSCHAFTENDETAIL WHERE "
                                    "DATEN_ID = 7102"))
                  .toString()
                  .right(2),
              QStringLiteral("/1"));
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT VORNOTE1 FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7102")).toDouble(),
        7.25);

    // A championship without pre-scores shows neither field.
    tc->setCurrentIndex(tc->indexOfId(92));
    EXPECT_TRUE(s.edVornote1->isHidden());
    EXPECT_TRUE(s.edVornote2->isHidden());
    EXPECT_TRUE(s.btnMAktivieren->isEnabled());

    // Deactivating deletes the row after the warning.
    tc->setCurrentIndex(tc->indexOfId(91));
    ASSERT_TRUE(s.btnMDeaktivieren->isEnabled());
    s.btnMDeaktivieren->click();
    // No row of this participant remains, since 92 was merely looked at and not activated.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM MEISTERSCHAFTENDETAIL WHERE DATEN_ID = 7102")).toInt(),
        0);
    EXPECT_FALSE(tc->isMarkiert(tc->indexOfId(91)));
    // A kind without championships has no sheet for them.
    for (int art = 1; art <= 3; ++art)
        EXPECT_EQ(w->seite(art).pgcPruefungen->isTabVisible(1), w->seite(art).tcMeisterschaften->count() > 0);
    w->close();
}

TEST_F(EintraegeFenster, AtTheAnnouncersWorkplaceNoEntryCanBeChanged)
{
    execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(7104, 701, 0)"));
    ScriptedMessageUi ui;
    // Set before open() so that the window is at the announcer's workplace from the start.
    // GoogleTest makes a new fixture object per test, so the flag is false again for the others.
    ansage = true;
    auto w = open();
    ASSERT_TRUE(w->qry()->locateRowKey(QStringLiteral("7104.701")));
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    EXPECT_FALSE(s.btnAktivieren->isEnabled());
    EXPECT_FALSE(s.btnDeaktivieren->isEnabled());
    EXPECT_FALSE(s.cbLonge->isEnabled());
    EXPECT_FALSE(s.cbPferd->isEnabled());
    EXPECT_FALSE(s.lbStatus->isEnabled());
    EXPECT_FALSE(s.chbGemeldet->isEnabled());
    EXPECT_FALSE(w->miPruefungAktivieren()->isEnabled());
    EXPECT_EQ(s.cbLonge->currentText().isEmpty(), false); // shown, not changeable
    press(w.get(), Qt::Key_A, Qt::ControlModifier);
    // The two rows are 701 and 702; the latter comes from the lunger test, which runs earlier on
    // the same database. Enabling 701 again above added no second row, and Ctrl+A must not change
    // the count either.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 7104")).toInt(), 2);
    w->close();
}

namespace {
QString pdfText(const QString& pdf)
{
    QProcess p;
    // pdftotext has to be on the search path. The final "-" sends the text to standard output, and
    // -layout keeps columns side by side, padded with spaces. If the program does not start, the
    // result is empty and the callers' checks for expected words fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The PDF's font joins "ff" into one glyph.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB00), QStringLiteral("ff"));
}
} // namespace

TEST_F(EintraegeFenster, TheParticipantListsAndTheReceiptPrintTheirData)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    ScriptedMessageUi ui;
    // 7105 gets an entry below and must be printed. 7106 stays without one, so it appears in the
    // window but not on the printed list.
    execSql(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK, ZUZAHLEN, "
                           "GEZAHLT) VALUES (7105, 2, 'Quittung', 'Quirin', 'RV Kasse', 'H', 'M', 0, 0)"));
    execSql(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK, ZUZAHLEN, "
                           "GEZAHLT) VALUES (7106, 2, 'Ohnestart', 'Olga', 'RV Nord', 'D', 'L', 0, 0)"));
    execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(7105, 701, 1)"));
    // In SQL 20 minus NULL is NULL. The receipt must treat the missing payment as 0 and still show
    // 20,00 as open.
    execSql(QStringLiteral("UPDATE DATEN SET GEZAHLT = NULL WHERE ID = 7105"));
    execSql(QStringLiteral(
        "UPDATE CONF SET VERANSTALTER = 'RV Gastgeber', VERANSTORT = 'Musterstadt', ISTSM = '1'"));
    auto w = open();
    const QString pdf = fb->folder() + QStringLiteral("/liste.pdf");

    // Individuals: every entry, none of a participant without entry, the event as "SM <place>".
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 7106)); // listed in the window
    w->DruckenAlsPdf(pdf);
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Teilnehmerliste Einzelvoltigierer"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SM Musterstadt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Prüfung 901 / 1: Eigene")));
    EXPECT_TRUE(text.contains(QStringLiteral("Quirin Quittung")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ohnestart")));
    // The window stays open between the two prints, so the changed heading shows that ISTSM is
    // read anew for the print.
    execSql(QStringLiteral("UPDATE CONF SET ISTSM = '0'"));
    w->DruckenAlsPdf(pdf);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("CVN Musterstadt")));

    // The receipt: the items above 0 and the amount due minus a payment that is missing.
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 7105));
    EXPECT_TRUE(w->seite(2).btnQuittung->isEnabled());
    w->QuittungAlsPdf(pdf);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Quittung"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RV Kasse")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nenngeld")));
    EXPECT_FALSE(text.contains(QStringLiteral("LK-Abgabe"))); // booked with 0
    // simplified() shrinks the runs of spaces left by -layout to one, so label and amount can be
    // matched as one text. "Offen" is also a word that depends on the ligature being replaced in
    // pdfText.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Offen 20,00 €"))) << text.toStdString();

    // Groups: a line-up row with its year in brackets, one without year without them.
    QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(w->Art(), 1);
    // The group comes from the generator, so its ID and competition are read from the current row;
    // both are needed to address one row of NOTEN.
    const qint64 gruppe = w->qry()->value(QStringLiteral("ID")).toLongLong();
    const int pr = w->qry()->value(QStringLiteral("PR_ID")).toInt();
    execSql(
        QStringLiteral("UPDATE NOTEN SET N1 = 'Ypsilon', V1 = 'Yara', J1 = '2011', N2 = 'Zett', V2 = 'Zoe', "
                       "J2 = NULL WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2")
            .arg(gruppe)
            .arg(pr));
    // The line-up was changed past the window and not refreshed there, so the print has to fetch
    // it from the database.
    w->DruckenAlsPdf(pdf);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Teilnehmerliste Gruppen")));
    EXPECT_TRUE(text.contains(QStringLiteral("Yara Ypsilon (2011)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zoe Zett")));
    EXPECT_FALSE(text.contains(QStringLiteral("Zoe Zett (")));
    w->close();
}
