// The reading aloud and the protocol cells as the judge uses them from the keyboard.
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "windows/scoring/NotenVorleser.h"
#include "windows/scoring/ProtokollZellen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A judge panel: two scores, a count, a text field, two more scores, then a button.
struct Panel {
    // The layout reparents every control to this widget, so destroying the panel deletes them all;
    // the raw pointers below own nothing.
    QWidget w;
    QLineEdit* n1 = new QLineEdit(QStringLiteral("8,5"));
    QLineEdit* n2 = new QLineEdit(QStringLiteral("0,3"));
    QSpinBox* anzahl = new QSpinBox;
    QLineEdit* text = new QLineEdit(QStringLiteral("Bemerkung"));
    QLineEdit* n3 = new QLineEdit(QStringLiteral("10,0"));
    QPushButton* knopf = new QPushButton(QStringLiteral("Abzüge überprüfen"));
    QLineEdit* n4 = new QLineEdit(QStringLiteral("7,0"));
    Panel()
    {
        auto* l = new QVBoxLayout(&w);
        // Each control joins the focus chain as it is added, so this list sets the tab order that
        // the reading follows. Moving the button changes which scores are reached.
        for (QWidget* c : std::initializer_list<QWidget*>{n1, n2, anzahl, text, n3, knopf, n4})
            l->addWidget(c);
        for (QLineEdit* c : {n1, n2, n3, n4})
            c->setProperty("score", true);
        w.show();
        QApplication::setActiveWindow(&w);
    }
};

// Tells the reader what a control is. Scores get a value, the spin edit and the remark are
// readable but carry none, and the button keeps the defaults, which ends the reading.
NotenVorleser::Eingabe eingabe(QWidget* w)
{
    NotenVorleser::Eingabe e;
    if (qobject_cast<QSpinBox*>(w))
        e.lesbar = true;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        e.lesbar = true;
        if (edit->property("score").toBool())
            e.wert = edit->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return e;
}

// A panel with 140 protocol cells "edTProt1" .. as the window makes them.
struct Zellen {
    QWidget w;
    QList<QLineEdit*> cells;
    ProtokollZellen prot;
    Zellen()
    {
        auto* l = new QHBoxLayout(&w);
        for (int i = 1; i <= 140; ++i) {
            auto* c = new QLineEdit(&w);
            c->setObjectName(QStringLiteral("edTProt%1").arg(i));
            c->setMaxLength(2);
            l->addWidget(c);
            cells << c;
        }
        prot.setZellen(cells);
        prot.rowInEdit = [] { return true; };
        // The callback keeps a pointer to this object, so a Zellen has to stay where it was
        // constructed.
        prot.sichtbar = [this] { return w.isVisible(); };
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // Cells are counted from 1 as in their object names, the list from 0: zelle(1) is cells[0],
    // "edTProt1".
    QLineEdit* zelle(int i) const { return cells[i - 1]; }
};

} // namespace

TEST(NotenVorleser, ReadsScoresInTabOrderUntilTheFirstControlThatIsNoInput)
{
    Panel p;
    QStringList gespielt;
    NotenVorleser v(QStringLiteral("/x/Sound"), eingabe,
                    [&](const QString& f, const std::function<bool()>&) { gespielt << f; });
    v.miNotenVorlesenClick(p.n1);
    // A sound file is named after ten times the score: 8,5 gives 85, 0,3 gives 3, 10,0 gives 100.
    // The count and the remark are passed over silently, and 7,0 behind the button is not reached.
    EXPECT_EQ(gespielt, (QStringList{QStringLiteral("/x/Sound/85.wav"), QStringLiteral("/x/Sound/3.wav"),
                                     QStringLiteral("/x/Sound/100.wav")}));
    EXPECT_EQ(p.w.focusWidget(), p.n1);
    EXPECT_FALSE(v.blBinAmLesen());
}

TEST(NotenVorleser, EscapeOrASecondClickStopsReading)
{
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "second click");
        Panel p;
        QStringList gespielt;
        // The playing callback has to click on a reader that does not exist yet while the callback
        // is being built, so it goes through this pointer, set before the first click.
        NotenVorleser* self = nullptr;
        NotenVorleser v(QStringLiteral("S"), eingabe,
                        [&](const QString& f, const std::function<bool()>& abbrechen) {
                            gespielt << f;
                            if (escape)
                                QTest::keyClick(&p.w, Qt::Key_Escape);
                            else
                                self->miNotenVorlesenClick(p.n1);
                            // The stop has to be visible while the first sound is still playing,
                            // not only before the next one starts.
                            EXPECT_TRUE(abbrechen());
                        });
        self = &v;
        v.miNotenVorlesenClick(p.n1);
        EXPECT_EQ(gespielt, QStringList{QStringLiteral("S/85.wav")});
        EXPECT_FALSE(v.blBinAmLesen());
    }
}

TEST(NotenVorleser, MissingFilesPlayNothingAndNoSoundCardIsNoError)
{
    // The test machine has no sound card: reading is not offered, and playing returns at once.
    EXPECT_FALSE(NotenVorleser::KannLesen(QStringLiteral("/nonexistent")));
    NotenVorleser::AbspielenBisEnde(QStringLiteral("/nonexistent/85.wav"), [] { return false; });
    NotenVorleser::AbspielenBisEnde(QStringLiteral(NUVIK_SOUND_DIR "/85.wav"), [] { return true; });
}

TEST(ProtokollZellen, TypingOneThenZeroGivesTenAndHAdvancesAsHS)
{
    Zellen panel;
    panel.prot.einstellungen.countH = true;
    panel.zelle(1)->setFocus();
    // A "1" moves on at once although it may still become 10; the zero typed into the next cell is
    // then carried back, leaving cell 2 empty and focused.
    QTest::keyClicks(panel.zelle(1), QStringLiteral("1"));
    EXPECT_EQ(panel.w.focusWidget(), panel.zelle(2));
    QTest::keyClicks(panel.zelle(2), QStringLiteral("0"));
    EXPECT_EQ(panel.zelle(1)->text(), QStringLiteral("10"));
    EXPECT_TRUE(panel.zelle(2)->text().isEmpty());
    QTest::keyClicks(panel.zelle(2), QStringLiteral("h"));
    EXPECT_EQ(panel.zelle(2)->text(), QStringLiteral("HS"));
    EXPECT_EQ(panel.w.focusWidget(), panel.zelle(3));
    QTest::keyClicks(panel.zelle(3), QStringLiteral("f"));
    // After an "F" the digit waits for a second one, so "2" and "0" share cell 4 and count as a
    // fall of 2.0 below.
    QTest::keyClicks(panel.zelle(4), QStringLiteral("2"));
    EXPECT_EQ(panel.w.focusWidget(), panel.zelle(4)) << "a fall deduction may have two digits";
    QTest::keyClicks(panel.zelle(4), QStringLiteral("0"));
    EXPECT_EQ(panel.w.focusWidget(), panel.zelle(5));
    // Cell 5 is still empty, so Backspace steps back to the cell before it.
    QTest::keyClick(panel.zelle(5), Qt::Key_Backspace);
    EXPECT_EQ(panel.w.focusWidget(), panel.zelle(4));

    ProtokollErgebnis r;
    QObject::connect(&panel.prot, &ProtokollZellen::gezaehlt, [&](const ProtokollErgebnis& e) { r = e; });
    EXPECT_TRUE(panel.prot.tiCalcProt.isActive());
    // Counts right away instead of waiting for the running timer. The result arrives through the
    // signal, so the connection has to be made first.
    panel.prot.zaehlenWennFaellig();
    EXPECT_EQ(r.ANZAHLHS, 1);
    EXPECT_DOUBLE_EQ(r.AUSF, 10);
    EXPECT_DOUBLE_EQ(r.sturz, 2.0);
}

TEST(ProtokollZellen, ACheckColoursTheCellsAndWarnsOnce)
{
    // Has to exist before the first check, because it answers the warning with OK and records its
    // text.
    ScriptedMessageUi ui([](const MessageRequest&) { return mrOk; });
    Zellen z;
    ProtokollZellen& panel = z.prot;
    z.zelle(1)->setText(QStringLiteral("S"));
    z.zelle(2)->setText(QStringLiteral("F"));
    z.zelle(3)->setText(QStringLiteral("3"));
    EXPECT_FALSE(panel.AbzuegePruefen(false));
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, ExpandLineBreaks(ProtokollZellen::MeldungUnzulaessig));
    EXPECT_TRUE(z.zelle(3)->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(z.zelle(1)->styleSheet().contains(QStringLiteral("green")));
    // The same cells pass now because the warning has already been given; the call with true below
    // still refuses them.
    EXPECT_TRUE(panel.AbzuegePruefen(false)) << "a second attempt passes";
    EXPECT_FALSE(panel.AbzuegePruefen(true));
    // Resetting removes the colours as well. With 4 in place of 3 the check then passes at the
    // first attempt.
    panel.ProtokollPruefungZuruecksetzen();
    EXPECT_TRUE(z.zelle(3)->styleSheet().isEmpty());
    z.zelle(3)->setText(QStringLiteral("4"));
    EXPECT_TRUE(panel.AbzuegePruefen(false));
    // One warning came from the first check and one from the three calls after it.
    EXPECT_EQ(ui.asked.size(), 2);
}
