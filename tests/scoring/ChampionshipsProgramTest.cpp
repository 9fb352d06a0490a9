// The championships in the whole program on a private server with a scripted station: defined
// from the ribbon, shown, recalculated and printed, the stations told each time.
#include "ChampionshipData.h"
#include "ModalSteps.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmMeisterschaftVorauswahl.h"
#include "windows/scoring/TfrmMeisterschaften.h"
#include "windows/scoring/TfrmMeisterschaftenDef.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ChampionshipData;

namespace {
std::unique_ptr<Connection> stationConnection(RunningProgram& p)
{
    auto db = std::make_unique<Connection>();
    db->open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    return db;
}

TfrmMeisterschaften* openWindow(RunningProgram& p)
{
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<TfrmMeisterschaften*>(sub->widget()))
            return w;
    return nullptr;
}

// The final result of a participant as the window shows it.
QString shownResult(const TfrmMeisterschaften& w, const QString& name)
{
    const RecordSet* d = w.qryDetail();
    for (int row = 0; row < d->rowCount(); ++row)
        if (d->valueAt(row, d->fieldIndex(QStringLiteral("NAME"))).toString() == name)
            return d->fields()[d->fieldIndex(QStringLiteral("ENDERGEBNIS"))].displayText(
                d->valueAt(row, d->fieldIndex(QStringLiteral("ENDERGEBNIS"))));
    return QStringLiteral("(not listed)");
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void SaveScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

namespace {
// The staged program folder with the report templates.
struct StagedProgram {
    StagedProgram() { SetAppPath(QStringLiteral(NUVIK_STAGE_DIR)); }
};
} // namespace

TEST(ChampionshipsProgram, DefinedFromTheRibbonShownWithTheMeanOfItsRoundsAndRecalculatedWhenARoundChanges)
{
    StagedProgram staged;
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));
    auto db = stationConnection(p);

    // Without competitions there is nothing to define.
    p.Click(QStringLiteral("miMeisterschaftenDef"));
    EXPECT_EQ(p.MessageTexts(), QStringList{QStringLiteral("Bitte richten Sie zunächst die Prüfungen ein!")});

    competitions(*db);
    vaulter(*db, 1, QStringLiteral("Adler"));
    vaulter(*db, 2, QStringLiteral("Berg"));
    vaulter(*db, 3, QStringLiteral("Clausen"));
    enter(*db, 1, Pr1);
    enter(*db, 1, Pr2);
    enter(*db, 2, Pr1);
    enter(*db, 2, Pr2);
    enter(*db, 2, Pr3);
    enter(*db, 3, Pr1, true); // no horse or lunger yet
    score(*db, 1, Pr1, 7.0);
    score(*db, 1, Pr2, 8.0);
    score(*db, 2, Pr1, 6.0);
    score(*db, 2, Pr2, 6.5);
    score(*db, 2, Pr3, 9.0);
    score(*db, 3, Pr1, 5.0);

    // The office defines a championship over two rounds without pre-scores, from the keyboard.
    p.WhenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TfrmMeisterschaftenDef*>(w);
        ASSERT_NE(dlg, nullptr);
        WhenModalOver(dlg, [](QWidget* k) {
            auto* kind = qobject_cast<TfrmMeisterschaftVorauswahl*>(k);
            ASSERT_NE(kind, nullptr);
            kind->rbArt(2)->setChecked(true);
            kind->btnOK()->click();
        });
        dlg->miEinfuegen()->trigger(); // Ctrl+Ins
        if (dlg->qry()->state() != RecordSet::State::Insert) {
            ADD_FAILURE() << "no new championship";
            dlg->close();
            return;
        }
        // The offscreen platform gives no window back its activation after a nested modal dialog.
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        QTest::keyClicks(dlg->edTitel(), QStringLiteral("Kreismeisterschaft Einzel"));
        dlg->spedUmlaeufe()->setFocus();
        QTest::keyClick(dlg->spedUmlaeufe(), Qt::Key_Up);
        QTest::keyClick(dlg->spedUmlaeufe(), Qt::Key_Up);
        for (const auto& [round, id] : {std::pair{1, Pr1}, std::pair{2, Pr2}}) {
            QComboBox* box = dlg->cbPruefung(round, 1);
            box->setCurrentIndex(static_cast<int>(dlg->ChoiceIds().indexOf(id)));
            emit box->activated(box->currentIndex());
        }
        QTest::keyClick(dlg->edTitel(), Qt::Key_S, Qt::ControlModifier); // activation: "Ja" by default
        EXPECT_EQ(dlg->qry()->state(), RecordSet::State::Browse);
        dlg->btnOK()->click(); // "&Schließen"
        if (dlg->isVisible())
            dlg->close();
    });
    p.Click(QStringLiteral("miMeisterschaftenDef"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Meisterschaften).has_value());
    EXPECT_EQ(p.MessageTexts().last(), TfrmMeisterschaftenDef::FrageAktivieren);

    // The window: individual vaulters' tab, the championship, its rows waiting for the calculation.
    p.Click(QStringLiteral("miMeisterschaften"));
    TfrmMeisterschaften* w = openWindow(p);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    w->miEinzel()->trigger(); // Ctrl+E
    ASSERT_EQ(w->Art(), 2);
    ASSERT_EQ(w->qry()->rowCount(), 1);
    EXPECT_EQ(w->qryDetail()->rowCount(), 3); // Clausen without horse is listed too
    EXPECT_TRUE(w->SpalteSichtbar(QStringLiteral("PRUEFUNG2")));
    EXPECT_FALSE(w->SpalteSichtbar(QStringLiteral("PRUEFUNG3")));
    EXPECT_FALSE(w->SpalteSichtbar(QStringLiteral("VORNOTE1")));
    EXPECT_TRUE(w->SpalteSichtbar(QStringLiteral("PFERD")));
    EXPECT_TRUE(w->SpalteSichtbar(QStringLiteral("ENDERGEBNIS")));
    EXPECT_TRUE(p.Main().action(QStringLiteral("miAktualisieren"))->isEnabled());

    // "Aktualisieren" calculates: the mean of the two rounds, and the stations hear of it.
    station.TakeJob(DataJob::Meisterschaften);
    w->Aktualisieren();
    EXPECT_TRUE(station.WaitForJob(DataJob::Meisterschaften).has_value());
    EXPECT_EQ(shownResult(*w, QStringLiteral("Adler")), QStringLiteral("7,500"));
    EXPECT_EQ(shownResult(*w, QStringLiteral("Berg")), QStringLiteral("6,250"));
    EXPECT_EQ(shownResult(*w, QStringLiteral("Clausen")), QStringLiteral("2,500"));
    SaveScreenshot(*w, QStringLiteral("TfrmMeisterschaften"));

    // A station moves round 2 to the third competition after the results exist: the window,
    // refreshing with its automatic option, calculates again.
    exec(*db, QStringLiteral("UPDATE MEISTERSCHAFTEN SET UMLAUF2_PR1 = :p WHERE ID = :id"),
         {{"p", Pr3}, {"id", w->qry()->value(QStringLiteral("ID")).toInt()}});
    station.Send(DataJob::Meisterschaften);
    EXPECT_TRUE(
        WaitUntil([&] { return shownResult(*w, QStringLiteral("Berg")) == QStringLiteral("7,500"); }, 12000))
        << shownResult(*w, QStringLiteral("Berg")).toStdString();

    // The printout, read back.
    TempDir dir;
    const QString pdf = dir.path() + QStringLiteral("/meisterschaft.pdf");
    w->DruckenAlsPdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Kreismeisterschaft Einzel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Berg, Anna"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("7,500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2. Umlauf"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("3. Umlauf"))) << text.toStdString();
}

TEST(ChampionshipsProgram, PrintingRecalculatesChangedRowsFirstAndTellsTheStations)
{
    StagedProgram staged;
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbMeisterschaftenAutoRefresh/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Presse"));
    auto db = stationConnection(p);
    competitions(*db);
    vaulter(*db, 1, QStringLiteral("Adler"));
    enter(*db, 1, Pr1);
    enter(*db, 1, Pr2);
    score(*db, 1, Pr1, 7.0);
    score(*db, 1, Pr2, 8.0);
    championship(*db, 9, QStringLiteral("Landesmeisterschaft"));

    p.Click(QStringLiteral("miMeisterschaften"));
    TfrmMeisterschaften* w = openWindow(p);
    ASSERT_NE(w, nullptr);
    w->tc()->setCurrentIndex(1);
    ASSERT_EQ(w->qryDetail()->rowCount(), 1);
    // A job without the automatic option: the list is read again, nothing is calculated.
    station.Send(DataJob::NotenEinzel);
    QTest::qWait(TfrmMeisterschaften::RefreshIntervalMs + 500);
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("GEAENDERT")).toString(), QStringLiteral("1"));

    // The preview of the main window's command calculates first.
    station.TakeJob(DataJob::Meisterschaften);
    RunningProgram::WhenModal([](QWidget* preview) { preview->close(); });
    p.Click(QStringLiteral("miSeitenvorschau"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Meisterschaften).has_value());
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("GEAENDERT")).toString(), QStringLiteral("0"));
    EXPECT_EQ(shownResult(*w, QStringLiteral("Adler")), QStringLiteral("7,500"));

    // Nothing changed since: the next preview sends no job.
    RunningProgram::WhenModal([](QWidget* preview) { preview->close(); });
    p.Click(QStringLiteral("miSeitenvorschau"));
    EXPECT_FALSE(station.WaitForJob(DataJob::Meisterschaften, 1500).has_value());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}
