// Every report template of the program folder, printed by the window that prints it from the data
// that window gives it, on a generated tournament with entries of every kind: the running program
// checks each printout against its data (a name the data lacks, a section opened by a text), and
// this test fails when a template of the program folder was printed by none of the paths.
#include "CommonRoutines.h"
#include "DataGrid.h"
#include "DataMod.h"
#include "Printouts.h"
#include "RankingDefinition.h"
#include "RankingWizardRules.h"
#include "RecordSet.h"
#include "RecordTableModel.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "TfrmPrintPos.h"
#include "TfrmRangfolgen.h"
#include "TfrmTeilnehmer.h"
#include "TournamentGenerator.h"
#include "Transaction.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each printout into a file of its own: the print dialog asks before it writes over a file.
QString NextPdf()
{
    static QTemporaryDir dir;
    static int n = 0;
    return dir.filePath(QStringLiteral("druck%1.pdf").arg(++n));
}

// What act prints goes through the print dialog into a PDF file, as a person prints to a file.
void PrintToPdf(const std::function<void()>& act)
{
    const QString pdf = NextPdf();
    Desktop::WhenShown(QStringLiteral("QPrintDialog"), [pdf](QWidget* print) {
        Desktop::Screenshot(print, QStringLiteral("printdialog"));
        Printouts::PrintDialogToPdf(print, pdf);
    });
    act();
    EXPECT_GT(QFileInfo(pdf).size(), 0) << "nothing printed into " << pdf.toStdString();
}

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

QWidget* ActiveWindow(RunningProgram& p)
{
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// A click on the first entry of the window's grid that shows entries gives it the keyboard and
// chooses that entry, as a person's first click does.
void ClickIntoGrid(QWidget* window)
{
    for (DataGrid* grid : window->findChildren<DataGrid*>()) {
        QTableView* view = grid->view();
        if (!view->isVisible())
            continue;
        int column = 0;
        while (column < view->model()->columnCount() && view->isColumnHidden(column))
            ++column;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (grid->sourceRowOf(r) >= 0) {
                Desktop::ClickCell(view, view->model()->index(r, column));
                return;
            }
    }
    ADD_FAILURE() << "no grid with entries in " << window->metaObject()->className();
}

QSet<QString> printedTemplates(const RunningProgram& p)
{
    QSet<QString> names;
    for (const RunningProgram::Printout& printout : p.Printed())
        names << QFileInfo(printout.templateFile).fileName();
    return names;
}

// Rankings of the five kinds with one to six judges each, made as the new-ranking wizard makes
// them; the window calculates them (F5) before it prints.
void RankingsOfEveryKindAndJudgeCount(Connection& db)
{
    Transaction tr(db);
    RankingDefinition definition(tr);
    for (int art = 1; art <= 5; ++art) {
        const QList<RankingWizardRules::Pruefung> pruefungen = definition.Pruefungen(art);
        ASSERT_FALSE(pruefungen.isEmpty()) << "no competition for rankings of kind " << art;
        RankingWizardRules::Auswahl auswahl;
        auswahl.art = art;
        auswahl.pruefungen = {pruefungen.first()};
        auswahl.klassen = definition.Klassen({pruefungen.first().ID}).mid(0, RankingWizardRules::MaxKlassen);
        auswahl.geschlechter = definition.Geschlechter({pruefungen.first().ID});
        for (int richter = 1; richter <= 6; ++richter) {
            auswahl.titel = QStringLiteral("Art %1 mit %2 Richtern").arg(art).arg(richter);
            RankingWizardRules::Parameter parameter = RankingWizardRules::ParameterFuer(auswahl);
            parameter.IRICHTERANZAHL = richter;
            definition.Anlegen(parameter, [](int) {});
        }
    }
    tr.commit();
}

// Every ranking of the window's current tab chosen with a click, calculated with F5 and previewed.
void PreviewEveryRanking(RunningProgram& p, TfrmRangfolgen* w)
{
    DataGrid* grid = w->grdKopf();
    QTableView* list = grid->view();
    int column = 0;
    while (column < list->model()->columnCount() && list->isColumnHidden(column))
        ++column;
    int shown = 0;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        if (grid->sourceRowOf(r) < 0)
            continue; // a group's heading
        ++shown;
        Desktop::ClickCell(list, list->model()->index(r, column));
        Desktop::Key(Qt::Key_F5);
        PreviewFromRibbon(p);
    }
    EXPECT_GE(shown, 6);
}

} // namespace

TEST(Printouts, EveryTemplateOfTheProgramFolderIsPrintedFromItsWindowsData)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({12, 48, 96}, 3);
    RankingsOfEveryKindAndJudgeCount(p.DataModule().FBConnection);
    QStringList expected; // the message boxes the paths show

    PreviewFromDialog(p, QStringLiteral("miPferde"), QStringLiteral("TfrmPferde"));
    PreviewFromDialog(p, QStringLiteral("miLongenfuehrer"), QStringLiteral("TfrmLongenfuehrer"));

    p.Click(QStringLiteral("miNochZuZahlen"));
    PreviewFromRibbon(p);
    p.Click(QStringLiteral("miNenngeldUebersicht"));
    PreviewFromRibbon(p);

    // The windows over the three kinds: each kind's list (Ctrl+G, Ctrl+E, Ctrl+D) in its preview;
    // score entry also prints the judging sheet and the result in both sizes.
    const QList<Qt::Key> kinds = {Qt::Key_G, Qt::Key_E, Qt::Key_D};
    for (const QString& command : {QStringLiteral("miStartfolgen"), QStringLiteral("miTeilnehmer"),
                                   QStringLiteral("miMeisterschaften")}) {
        SCOPED_TRACE(command.toStdString());
        p.Click(command);
        ClickIntoGrid(ActiveWindow(p));
        for (const Qt::Key kind : kinds) {
            Desktop::Key(kind, Qt::ControlModifier);
            PreviewFromRibbon(p);
        }
        p.Click(QStringLiteral("miAlleSchliessen"));
    }
    // The pre-printed sheets show the chosen entry's pages beside the list and print them.
    p.Click(QStringLiteral("miVordruck"));
    ClickIntoGrid(ActiveWindow(p));
    for (const Qt::Key kind : kinds) {
        Desktop::Key(kind, Qt::ControlModifier);
        ClickIntoGrid(ActiveWindow(p));
        PrintToPdf([&p] { p.Click(QStringLiteral("miDrucken")); });
    }
    p.Click(QStringLiteral("miAlleSchliessen"));

    for (const QString& command :
         {QStringLiteral("miLPOGruppe"), QStringLiteral("miLPOEinzel"), QStringLiteral("miLPODoppel")}) {
        SCOPED_TRACE(command.toStdString());
        p.Click(command);
        ClickIntoGrid(ActiveWindow(p));
        PreviewFromRibbon(p);
        for (const bool gross : {true, false}) {
            Desktop::WhenShown(QStringLiteral("TfrmPrintPos"), [gross](QWidget* d) {
                auto* pos = qobject_cast<TfrmPrintPos*>(d);
                QPushButton* feld = nullptr;
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    if (b != pos->btnGross && b->text() == QStringLiteral("Hier klicken"))
                        feld = feld ? feld : b;
                Desktop::Click(gross ? static_cast<QWidget*>(pos->btnGross) : feld);
            });
            PrintToPdf([&p] { p.Click(QStringLiteral("miErgebnisDrucken")); });
        }
        p.Click(QStringLiteral("miAlleSchliessen"));
    }

    // A participant who still owes fees gets a receipt from the participants window.
    p.Click(QStringLiteral("miTeilnehmer"));
    auto* teilnehmer = qobject_cast<TfrmTeilnehmer*>(ActiveWindow(p));
    ASSERT_NE(teilnehmer, nullptr);
    {
        DataGrid* grid = teilnehmer->grid(1);
        QTableView* view = grid->view();
        const int zuZahlen = grid->recordSet()->fieldIndex(QStringLiteral("ZUZAHLEN"));
        ASSERT_GE(zuZahlen, 0);
        int row = -1;
        for (int r = 0; row < 0 && r < view->model()->rowCount(); ++r) {
            const int source = grid->sourceRowOf(r);
            if (source >= 0 && grid->recordSet()->valueAt(source, zuZahlen).toDouble() > 0)
                row = r;
        }
        ASSERT_GE(row, 0) << "no group owes fees";
        Desktop::ClickCell(view, view->model()->index(row, 0));
        // The receipt goes straight to the default printer; a machine without one says so.
        Desktop::Click(teilnehmer->seite(1).btnQuittung);
        if (QPrinterInfo::availablePrinters().isEmpty())
            expected << QStringLiteral("Der Drucker kann nicht verwendet werden.");
    }
    p.Click(QStringLiteral("miAlleSchliessen"));

    // The rankings of every kind and judge count; the result forms and the press overview of all.
    p.Click(QStringLiteral("miRangfolgen"));
    auto* rangfolgen = qobject_cast<TfrmRangfolgen*>(ActiveWindow(p));
    ASSERT_NE(rangfolgen, nullptr);
    ClickIntoGrid(rangfolgen);
    for (const Qt::Key kind : {Qt::Key_G, Qt::Key_E, Qt::Key_D, Qt::Key_B}) {
        Desktop::Key(kind, Qt::ControlModifier);
        PreviewEveryRanking(p, rangfolgen);
    }
    QTabBar* tabs = rangfolgen->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    Desktop::Click(tabs, tabs->tabRect(4).center());
    PreviewEveryRanking(p, rangfolgen);
    p.Click(QStringLiteral("miAlleSchliessen"));

    for (const QString& command : {QStringLiteral("miFNMeldeboegen"), QStringLiteral("miPresse")}) {
        Desktop::WhenShown(QStringLiteral("TfrmRangfolgenAuswahl"), [](QWidget* d) {
            Desktop::WhenShown(QStringLiteral("TfrmPresseVorauswahl"),
                               [](QWidget*) { Desktop::Key(Qt::Key_Return); });
            WhenPreviewClose();
            Desktop::ClickButton(d, QStringLiteral("&OK"));
        });
        p.Click(command);
    }

    const QSet<QString> printed = printedTemplates(p);
    const QStringList all =
        QDir(QStringLiteral(NUVIK_STAGE_DIR "Templates")).entryList({QStringLiteral("*.rtm")}, QDir::Files);
    QStringList missing;
    for (const QString& t : all)
        if (!printed.contains(t))
            missing << t;
    EXPECT_TRUE(missing.isEmpty()) << "printed by no path: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(p.MessageTexts(), expected);
    SetAppPath(QString());
}
