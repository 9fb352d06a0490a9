// Every report template of the program folder, printed by the window that prints it from the data
// that window gives it, on a generated tournament with entries of every kind: the running program
// checks each printout against its data (a name the data lacks, a section opened by a text), and
// this test fails when a template of the program folder was printed by none of the paths.
#include "Printouts.h"
#include "RunningProgram.h"
#include "TournamentGenerator.h"
#include "app/TfrmMain.h"
#include "app/TfrmPrintPos.h"
#include "calculation/RankingDefinition.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "scoring/RankingWizardRules.h"
#include "windows/administration/TfrmTeilnehmer.h"
#include "windows/scoring/TfrmRangfolgen.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QStyle>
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

// A working window opened by its command and made as large as the desk with a double click on
// its title, as a person does with a window that shows too little.
QWidget* OpenWindow(RunningProgram& p, const QString& command)
{
    p.Click(command);
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    if (!sub) {
        ADD_FAILURE() << command.toStdString() << " opened no window";
        return nullptr;
    }
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    Desktop::DoubleClick(sub, QPoint(sub->width() / 2, title / 2));
    // On a busy desk the two clicks can arrive too far apart to be one double click; a person
    // then double-clicks once more.
    if (!WaitUntil([sub] { return sub->isMaximized(); }, 2000))
        Desktop::DoubleClick(sub, QPoint(sub->width() / 2, title / 2));
    EXPECT_TRUE(WaitUntil([sub] { return sub->isMaximized(); }, 2000)) << command.toStdString();
    return sub->widget();
}

// The leftmost column a person sees (the key columns before it are hidden).
int FirstShownColumn(const QTableView* view)
{
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column))
        ++column;
    return column;
}

// A click on the first entry of the window's grid that shows entries gives it the keyboard and
// chooses that entry, as a person's first click does.
void ClickIntoGrid(QWidget* window)
{
    for (DataGrid* grid : window->findChildren<DataGrid*>()) {
        QTableView* view = grid->view();
        if (!view->isVisible())
            continue;
        const int column = FirstShownColumn(view);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (grid->sourceRowOf(r) >= 0) {
                Desktop::ClickCell(view, view->model()->index(r, column));
                return;
            }
    }
    ADD_FAILURE() << "no grid with entries in " << window->metaObject()->className();
}

// The kind's tab (0 groups, 1 individual vaulters, 2 pairs, ...) clicked, as a person chooses it.
void ChooseKind(QWidget* window, int index)
{
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (tabs->isVisible() && tabs->count() > index &&
            tabs->tabText(0).startsWith(QStringLiteral("Gruppen"))) {
            Desktop::Click(tabs, tabs->tabRect(index).center());
            return;
        }
    ADD_FAILURE() << "no kind tabs in " << window->metaObject()->className();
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
    const int column = FirstShownColumn(list);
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

    // The windows over the three kinds: each kind's list in its preview.
    for (const QString& command : {QStringLiteral("miStartfolgen"), QStringLiteral("miTeilnehmer"),
                                   QStringLiteral("miMeisterschaften")}) {
        SCOPED_TRACE(command.toStdString());
        QWidget* w = OpenWindow(p, command);
        for (int kind = 0; kind < 3; ++kind) {
            ChooseKind(w, kind);
            PreviewFromRibbon(p);
        }
        p.Click(QStringLiteral("miAlleSchliessen"));
    }
    // The pre-printed sheets show the chosen entry's pages beside the list and print them.
    QWidget* vordruck = OpenWindow(p, QStringLiteral("miVordruck"));
    for (int kind = 0; kind < 3; ++kind) {
        ChooseKind(vordruck, kind);
        ClickIntoGrid(vordruck);
        PrintToPdf([&p] { p.Click(QStringLiteral("miDrucken")); });
    }
    p.Click(QStringLiteral("miAlleSchliessen"));

    // Score entry prints the judging sheet and the result in both sizes.
    for (const QString& command :
         {QStringLiteral("miLPOGruppe"), QStringLiteral("miLPOEinzel"), QStringLiteral("miLPODoppel")}) {
        SCOPED_TRACE(command.toStdString());
        ClickIntoGrid(OpenWindow(p, command));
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
    auto* teilnehmer = qobject_cast<TfrmTeilnehmer*>(OpenWindow(p, QStringLiteral("miTeilnehmer")));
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
        // The receipt goes straight to the default printer; a computer without one shows the
        // preview instead, from which it can still be printed into a file.
        ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull())
            << "this test wants a computer without a printer";
        bool preview = false;
        Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [&preview](QWidget* v) {
            preview = true;
            Desktop::Screenshot(v, QStringLiteral("quittung"));
            Desktop::Key(Qt::Key_Escape);
        });
        Desktop::Click(teilnehmer->seite(1).btnQuittung);
        EXPECT_TRUE(preview);
    }
    p.Click(QStringLiteral("miAlleSchliessen"));

    // The rankings of every kind and judge count.
    auto* rangfolgen = qobject_cast<TfrmRangfolgen*>(OpenWindow(p, QStringLiteral("miRangfolgen")));
    ASSERT_NE(rangfolgen, nullptr);
    for (int kind = 0; kind < 5; ++kind) {
        ChooseKind(rangfolgen, kind);
        PreviewEveryRanking(p, rangfolgen);
    }
    p.Click(QStringLiteral("miAlleSchliessen"));

    // The result forms and the press overview of the rankings chosen in the selection (all).
    for (const bool presse : {false, true}) {
        Desktop::WhenShown(QStringLiteral("TfrmRangfolgenAuswahl"), [presse](QWidget* d) {
            if (presse)
                Desktop::WhenShown(QStringLiteral("TfrmPresseVorauswahl"), [](QWidget*) {
                    WhenPreviewClose();
                    Desktop::Key(Qt::Key_Return);
                });
            else
                WhenPreviewClose();
            Desktop::ClickButton(d, QStringLiteral("&OK"));
        });
        p.Click(presse ? QStringLiteral("miPresse") : QStringLiteral("miFNMeldeboegen"));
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
