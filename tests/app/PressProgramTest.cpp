// The press overview in the running program: the ranking selection, the places dialog from the
// keyboard, the preview printed to a PDF and read back, and what the user is told when the
// template is missing or broken.
#include "Printouts.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "TournamentGenerator.h"
#include "app/ProgramCommands.h"
#include "app/ProgramStart.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "windows/administration/TfrmPresseVorauswahl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(PressProgram, TheFirstPlacesOfTheChosenRankingsArePrintedFromThePreview)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR)); // the staged program folder with its templates
    TournamentGenerator(p.DataModule().FBConnection).generate({3, 24, 30}, 5);
    QAction* presse = p.Main().action(QStringLiteral("miPresse"));
    ASSERT_TRUE(presse->isEnabled());

    // The office keeps every ranking chosen (Enter), picks "Plätze 1 bis" with Alt+B, types 2
    // and confirms with Enter; the preview is printed into a PDF as its print button does.
    TempDir dir;
    const QString pdf = dir.file(QStringLiteral("presse.pdf"));
    QString docName;
    bool spinEnabledBefore = true;
    int platzBis = 0;
    Desktop::WhenShown(QStringLiteral("TfrmRangfolgenAuswahl"), [&](QWidget*) {
        Desktop::WhenShown(QStringLiteral("TfrmPresseVorauswahl"), [&](QWidget* w) {
            auto* d = static_cast<TfrmPresseVorauswahl*>(w);
            spinEnabledBefore = d->spedPlatzManuell()->isEnabled();
            EXPECT_TRUE(d->rbErstenDrei()->isChecked());
            Desktop::Key(Qt::Key_B, Qt::AltModifier);
            Desktop::Pause(250); // the radio button's click follows its mnemonic with a delay
            EXPECT_TRUE(d->rbManuell()->isChecked());
            EXPECT_TRUE(d->spedPlatzManuell()->isEnabled());
            Desktop::Type(QStringLiteral("2"));
            Desktop::Screenshot(d, QStringLiteral("TfrmPresseVorauswahl"));
            Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [&](QWidget* v) {
                docName = static_cast<QPrintPreviewDialog*>(v)->printer()->docName();
                Printouts::PreviewToPdf(v, pdf);
            });
            platzBis = d->PlatzBis().value_or(0);
            Desktop::Key(Qt::Key_Return);
        });
        Desktop::Key(Qt::Key_Return);
    });
    p.Click(QStringLiteral("miPresse"));
    EXPECT_FALSE(spinEnabledBefore);
    EXPECT_EQ(platzBis, 2);
    EXPECT_EQ(docName, QStringLiteral("Ergebnis-Übersicht"));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
    const QString out = Printouts::PdfText(pdf);
    Printouts::Keep(pdf, QStringLiteral("Presse.pdf"));
    EXPECT_TRUE(out.contains(QStringLiteral("Ergebnis-Übersicht"))) << out.toStdString();

    // The groups' ranking, recalculated by the selection: its first two places are listed in
    // order, the others are not.
    const QString sql = QStringLiteral(
        "SELECT LIST(d.GRUPPE, '|') FROM (SELECT d.GRUPPE FROM RANGFOLGENDETAIL rd JOIN RANGFOLGEN r ON "
        "r.ID = rd.RANGFOLGEN_ID JOIN DATEN d ON d.ID = rd.DATEN_ID WHERE r.ART_ID = 1 AND rd.PLATZ %1 "
        "ORDER BY rd.PLATZ) d");
    const QStringList vorn = p.Scalar(sql.arg(QStringLiteral("<= 2"))).toString().split(u'|');
    const QStringList hinten = p.Scalar(sql.arg(QStringLiteral("> 2"))).toString().split(u'|');
    ASSERT_EQ(vorn.size(), 2);
    ASSERT_FALSE(hinten.first().isEmpty()) << "the fixture needs a ranking of more than two groups";
    const qsizetype erster = out.indexOf(vorn[0]), zweiter = out.indexOf(vorn[1]);
    EXPECT_GE(erster, 0) << vorn[0].toStdString() << "\n" << out.toStdString();
    EXPECT_GT(zweiter, erster) << vorn[1].toStdString();
    for (const QString& g : hinten)
        EXPECT_FALSE(out.contains(g)) << g.toStdString();
    SetAppPath(QString());
}

TEST(PressProgram, AMissingOrBrokenTemplateIsReportedAndCancellingPrintsNothing)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TempDir programm;
    ASSERT_TRUE(QDir().mkpath(programm.file(QStringLiteral("Templates"))));
    SetAppPath(programm.path() + u'/');
    TournamentGenerator(p.DataModule().FBConnection).generate({3, 12, 18}, 7);
    int asked = 0;
    p.Program().commands()->setRangfolgenWaehlen([&]() -> std::optional<QList<int>> {
        ++asked;
        return QList<int>{1, 2};
    });
    bool preview = false;
    const auto printAnswering = [&](bool ok) {
        Desktop::WhenShown(QStringLiteral("TfrmPresseVorauswahl"), [&, ok](QWidget*) {
            Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [&](QWidget*) {
                preview = true;
                Desktop::Key(Qt::Key_Escape);
            });
            Desktop::Key(ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        p.Click(QStringLiteral("miPresse"));
    };

    printAnswering(false); // the places dialog cancelled: nothing at all
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(p.MessageTexts().isEmpty());

    printAnswering(true); // no template in the program folder
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_TRUE(p.MessageTexts().last().contains(QStringLiteral("Presse.rtm")))
        << p.MessageTexts().last().toStdString();

    QFile broken(programm.file(QStringLiteral("Templates/Presse.rtm")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{{#Gruppen}}<h3>{{TITEL}}</h3>"); // a section that is never closed
    broken.close();
    printAnswering(true);
    ASSERT_EQ(p.MessageTexts().size(), 2);
    EXPECT_TRUE(p.MessageTexts().last().startsWith(QStringLiteral("Die Vorlage ist fehlerhaft")))
        << p.MessageTexts().last().toStdString();
    EXPECT_FALSE(preview);

    // At a judge's table with a score-entry window open the overview stays closed.
    p.Click(QStringLiteral("miRichterTisch1"));
    p.Click(QStringLiteral("miLPOEinzel"));
    ASSERT_NE(p.Main().mdiArea()->activeSubWindow(), nullptr);
    asked = 0;
    p.Click(QStringLiteral("miPresse"));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(p.MessageTexts().last().startsWith(QStringLiteral("Bitte haben Sie Verständnis")));
    p.Main().AlleSchliessen();
    SetAppPath(QString());
}

namespace {
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}
} // namespace

TEST(PressProgram, MoreRankingsThanOneReadTakesAreAllRecalculatedByTheSelection)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // One ranking per competition: more than one read of rankings takes, so the selection reads the
    // rest in the background while it calculates the first ones.
    TournamentGenerator(p.DataModule().FBConnection).generate({60, 120, 240}, 11);
    const auto flagged = [&] {
        return p.Scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'"))
            .toInt();
    };
    ASSERT_GT(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGEN")).toInt(), 50);
    ASSERT_GT(flagged(), 0);

    // Every ranking chosen (Enter); the places dialog is cancelled: the selection has calculated.
    warnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
    Desktop::WhenShown(QStringLiteral("TfrmRangfolgenAuswahl"), [&](QWidget*) {
        Desktop::WhenShown(QStringLiteral("TfrmPresseVorauswahl"),
                           [&](QWidget*) { Desktop::Key(Qt::Key_Escape); });
        Desktop::Key(Qt::Key_Return);
    });
    p.Click(QStringLiteral("miPresse"));
    qInstallMessageHandler(before);
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(flagged(), 0);
    EXPECT_GT(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE PLATZ = 1")).toInt(), 50);
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("background"))) << w.toStdString();
}
