// Every report template of the program folder, printed by the window that prints it from the data
// that window gives it, on a generated tournament with entries of every kind: the running program
// checks each printout against its data (a name the data lacks, a section opened by a text), and
// this test fails when a template of the program folder was printed by none of the paths.
#include "CommonRoutines.h"
#include "DataMod.h"
#include "RunningProgram.h"
#include "TfrmMain.h"
#include "TournamentGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The preview a print path opens is looked at and closed with Escape, as a person does.
void WhenPreviewClose()
{
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [](QWidget* v) {
        Desktop::Screenshot(v, QStringLiteral("preview"));
        Desktop::Key(Qt::Key_Escape);
    });
}

// A master-data dialog's own preview button ("&Vorschau"), then "&Schließen".
void PreviewFromDialog(RunningProgram& p, const QString& command, const QString& dialogClass)
{
    Desktop::WhenShown(dialogClass, [](QWidget* d) {
        WhenPreviewClose();
        Desktop::ClickButton(d, QStringLiteral("&Vorschau"));
        Desktop::ClickButton(d, QStringLiteral("&Schließen"));
    });
    p.Click(command);
}

// A working window's preview from the ribbon ("Seitenvorschau" acts on the active window).
void PreviewFromRibbon(RunningProgram& p)
{
    WhenPreviewClose();
    p.Click(QStringLiteral("miSeitenvorschau"));
}

QSet<QString> printedTemplates(const RunningProgram& p)
{
    QSet<QString> names;
    for (const RunningProgram::Printout& printout : p.Printed())
        names << QFileInfo(printout.templateFile).fileName();
    return names;
}

} // namespace

TEST(Printouts, EveryTemplateOfTheProgramFolderIsPrintedFromItsWindowsData)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({12, 48, 96}, 3);

    PreviewFromDialog(p, QStringLiteral("miPferde"), QStringLiteral("TfrmPferde"));
    PreviewFromDialog(p, QStringLiteral("miLongenfuehrer"), QStringLiteral("TfrmLongenfuehrer"));

    p.Click(QStringLiteral("miNochZuZahlen"));
    PreviewFromRibbon(p);
    p.Click(QStringLiteral("miNenngeldUebersicht"));
    PreviewFromRibbon(p);

    // The windows over the three kinds: each kind's list (Ctrl+G, Ctrl+E, Ctrl+D) in its preview.
    for (const QString& command :
         {QStringLiteral("miStartfolgen"), QStringLiteral("miTeilnehmer"), QStringLiteral("miMeisterschaften")}) {
        SCOPED_TRACE(command.toStdString());
        p.Click(command);
        for (const Qt::Key kind : {Qt::Key_G, Qt::Key_E, Qt::Key_D}) {
            Desktop::Key(kind, Qt::ControlModifier);
            PreviewFromRibbon(p);
        }
        p.Main().AlleSchliessen();
    }

    p.Main().AlleSchliessen();
    const QSet<QString> printed = printedTemplates(p);
    const QStringList all =
        QDir(QStringLiteral(NUVIK_STAGE_DIR "Templates")).entryList({QStringLiteral("*.rtm")}, QDir::Files);
    QStringList missing;
    for (const QString& t : all)
        if (!printed.contains(t))
            missing << t;
    EXPECT_TRUE(missing.isEmpty()) << "printed by no path: " << missing.join(QStringLiteral(", ")).toStdString();
    SetAppPath(QString());
}
