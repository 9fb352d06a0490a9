/*
 * Runs the commands that belong to the main window itself: recalculating the active window,
 * resetting the score entry, mailing the contacts, two result printouts and the font controls for
 * the active grid. connectAll ties the ribbon actions to the methods; the two printouts stay
 * disabled until setRangfolgenWaehlen supplies a ranking selection, which may happen before or
 * after it. Both printouts take the same path: judge-table check, selection, committed lookup
 * transaction, report on screen. Database and report work runs inside UserAction, and a command
 * that has a further step after it stops when the result is false.
 */
#include "app/ProgramCommands.h"

#include "app/CommandChecks.h"

#include "administration/PresseUebersicht.h"
#include "app/EmailAnAlle.h"
#include "app/FNMeldeboegen.h"
#include "app/Ribbon.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "forms/Aktualisierbar.h"
#include "forms/DataGrid.h"
#include "forms/DataModLookups.h"
#include "forms/FormsRoutines.h"
#include "forms/QuerySource.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"
#include "windows/administration/TfrmPresseVorauswahl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>

// There is no WHERE clause: FERTIG is cleared in every row of NOTENRICHTER, not just for one
// competition or one judge.
const QString ProgramCommands::SqlReparieren = QStringLiteral("UPDATE NOTENRICHTER SET FERTIG = 0");
const QString ProgramCommands::NoteneingabeRepariert =
    QStringLiteral("Die Noteneingabe sollte jetzt wieder ohne Fehler funktionieren.");

namespace {
// The hourglass while a command works; back to normal however it ends.
struct Sanduhr {
    // Qt stacks override cursors, so each push here needs exactly one pop in the destructor;
    // nested guards then unwind correctly.
    Sanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sanduhr() { QApplication::restoreOverrideCursor(); }
    // A copy would run the destructor a second time and pop a cursor that some other code had
    // pushed.
    Sanduhr(const Sanduhr&) = delete;
    Sanduhr& operator=(const Sanduhr&) = delete;
};

// The widget inside the active subwindow, or null when no subwindow is active. Callers have to
// test for null.
QWidget* aktiverInhalt(const TfrmMain& main)
{
    QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}
} // namespace

// Only references are kept, so the main window, the data module and the lookups must outlive this
// object. Nothing is connected until connectAll runs.
ProgramCommands::ProgramCommands(TfrmMain& main, TDataMod& dataMod, DataModLookups& lookups)
    : m_main(main), m_dataMod(dataMod), m_lookups(lookups)
{
}

// Call this once: a second call would connect the actions again and run each command twice per
// click. The lambdas capture this object while the connections live as long as the main window, so
// the object has to exist whenever a command can be triggered.
void ProgramCommands::connectAll()
{
    TfrmMain* m = &m_main;
    QObject::connect(m->action(QStringLiteral("miAktualisieren")), &QAction::triggered, m,
                     [this] { Aktualisieren(); });
    QAction* reparieren = m->action(QStringLiteral("miReparieren"));
    reparieren->setEnabled(true);
    QObject::connect(reparieren, &QAction::triggered, m, [this] { NoteneingabeReparieren(); });
    QAction* email = m->action(QStringLiteral("miEmailAlle"));
    email->setEnabled(true);
    QObject::connect(email, &QAction::triggered, m, [this] { EmailAnAlleAnsprechpartner(); });

    // "Aktualisieren" belongs to the rankings and championships windows: enabled while one of
    // them is the active window (after the window bound its own commands).
    QObject::connect(m->mdiArea(), &QMdiArea::subWindowActivated, m, [m](QMdiSubWindow* sub) {
        // The signal also arrives with a null pointer when no subwindow is active any more; the
        // test on sub then disables the command instead of dereferencing it.
        m->action(QStringLiteral("miAktualisieren"))
            ->setEnabled(sub && dynamic_cast<Aktualisierbar*>(sub->widget()) != nullptr);
    });
    QAction* fn = m->action(QStringLiteral("miFNMeldeboegen"));
    // An empty std::function converts to false. The state is read here as well as in the setter,
    // so the order of the two calls does not matter.
    fn->setEnabled(static_cast<bool>(m_rangfolgenWaehlen));
    QObject::connect(fn, &QAction::triggered, m, [this] { FNMeldeboegenDrucken(); });
    QAction* presse = m->action(QStringLiteral("miPresse"));
    presse->setEnabled(static_cast<bool>(m_rangfolgenWaehlen));
    QObject::connect(presse, &QAction::triggered, m, [this] { PresseDrucken(); });
    fontCommands();
}

// Replaces the selection and brings both printout commands in line with it; handing over an empty
// function disables them again.
void ProgramCommands::setRangfolgenWaehlen(RangfolgenAuswahl waehlen)
{
    m_rangfolgenWaehlen = std::move(waehlen);
    // The member is tested, not the parameter, which has been moved from by now.
    m_main.action(QStringLiteral("miFNMeldeboegen"))->setEnabled(static_cast<bool>(m_rangfolgenWaehlen));
    m_main.action(QStringLiteral("miPresse"))->setEnabled(static_cast<bool>(m_rangfolgenWaehlen));
}

bool ProgramCommands::RichterTischPruefung() const
{
    return RichterTischPruefungAm(m_main);
}

// The judge-table check comes first, so a refused printout never opens the selection or starts its
// recalculation. The result distinguishes nullopt, meaning stop, from a list, which is passed on
// as it is.
std::optional<QList<int>> ProgramCommands::ErgebnisRangfolgen()
{
    if (!RichterTischPruefung() || !m_rangfolgenWaehlen)
        return std::nullopt;
    return m_rangfolgenWaehlen();
}

// Reaches the lookup transaction through one of the lookup queries. The printouts call this only
// after the selection has returned, so results recalculated during the selection are committed
// before the report reads them.
QuerySource& ProgramCommands::AktuelleLookups()
{
    QuerySource* tx = m_lookups.qryGruppe->source();
    if (tx->inTransaction())
        tx->commitRetaining(); // what was saved meanwhile, here or at a station, is read
    return *tx;
}

void ProgramCommands::FNMeldeboegenDrucken()
{
    const std::optional<QList<int>> ids = ErgebnisRangfolgen();
    if (!ids)
        return;
    // A report that cannot be made says why (rather than showing nothing at all).
    UserAction([this, &ids] {
        Report report;
        FNMeldeboegen::Fuellen(report, AktuelleLookups(), *ids);
        report.loadTemplate(AppPath() + QStringLiteral("Templates/") + FNMeldeboegen::Vorlage);
        // The footer is addressed by its object name, so the text is set after the template has
        // been loaded.
        report.setObjectText(QStringLiteral("pplblFusszeile"),
                             QStringLiteral("Erstellt mit ") + TfrmMain::Titel);
        report.setDocumentName(FNMeldeboegen::Dokumentname);
        report.show(Report::Device::Screen, &m_main);
    });
}

void ProgramCommands::PresseDrucken()
{
    const std::optional<QList<int>> ids = ErgebnisRangfolgen();
    if (!ids)
        return;
    // The number of places is asked after the rankings are chosen; cancelling here ends the
    // command before any report is made.
    TfrmPresseVorauswahl plaetze(&m_main);
    if (m_main.ShowModalDialog(plaetze) != QDialog::Accepted)
        return;
    // Read before the report work starts and captured by value. An empty optional is handed on to
    // Lesen unchanged.
    const std::optional<int> platzBis = plaetze.PlatzBis();
    // A missing or broken template, or a failed query, is shown: the user would otherwise wait
    // for a preview that never comes.
    UserAction([this, &ids, platzBis] {
        Report report;
        report.loadTemplate(AppPath() + QStringLiteral("Templates/") + PresseUebersicht::Vorlage);
        PresseUebersicht::Fuellen(report, PresseUebersicht::Lesen(AktuelleLookups(), *ids, platzBis));
        report.setObjectText(QString::fromLatin1(Report::FooterObjectName), Report::FooterLine());
        report.setDocumentName(PresseUebersicht::Dokumentname);
        report.show(Report::Device::Screen, &m_main);
    });
}

void ProgramCommands::Aktualisieren()
{
    // A second call can arrive while the first is still working if events are processed during the
    // recalculation; it returns at once and is not queued.
    if (m_aktualisierenLaeuft)
        return; // F5 held down: one recalculation at a time
    // The cast gives null both when no window is active and when the active one cannot be
    // recalculated, so a single test covers the two cases.
    auto* fenster = dynamic_cast<Aktualisierbar*>(aktiverInhalt(m_main));
    if (!fenster)
        return;
    m_aktualisierenLaeuft = true;
    // Clears the flag on every way out, exceptions included. A flag left at true would make each
    // later F5 return at the guard above.
    struct Ende {
        bool& laeuft;
        ~Ende() { laeuft = false; }
    } ende{m_aktualisierenLaeuft};
    Sanduhr sanduhr;
    // A failed recalculation is shown (and F5 works again afterwards): a silent end would leave
    // the user believing the list is up to date.
    UserAction([fenster] { fenster->Aktualisieren(); });
}

// Closes the score-entry windows, clears the finished marks in the database and then reports
// success. The order matters: the windows have to be gone before the rows they work on are
// changed.
void ProgramCommands::NoteneingabeReparieren()
{
    {
        // The inner block ends the hourglass before the closing message waits for the user.
        Sanduhr sanduhr;
        // subWindowList returns a list of its own, so closing windows inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow* sub : m_main.mdiArea()->subWindowList())
            if (IstNoteneingabe(sub->widget()))
                sub->close();
        // Windows that delete themselves on close do so by a posted event, which would normally
        // wait for the event loop. Sending it now destroys them before the UPDATE runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!UserAction([this] {
                Transaction& tr = m_dataMod.FBExecTransaction;
                // A transaction that is already running is joined rather than started again; the
                // commit below then ends it together with whatever else it holds.
                if (!tr.isActive())
                    tr.start();
                Statement q(tr, SqlReparieren);
                q.execute();
                tr.commit();
            }))
            return;
    }
    ShowInfo(NoteneingabeRepariert);
}

void ProgramCommands::EmailAnAlleAnsprechpartner()
{
    // Filled inside the transaction and used after it, so the database work is finished before the
    // mail program is opened.
    QStringList gespeichert;
    if (!UserAction([this, &gespeichert] {
            Transaction& tr = m_dataMod.FBExecTransaction;
            if (!tr.isActive())
                tr.start();
            Statement q(tr, EmailAnAlle::Sql);
            q.execute();
            while (q.next())
                gespeichert << q.field(0).toVariant().toString();
            tr.commit();
        }))
        return;
    // The user's mail program; without one nothing happens.
    QDesktopServices::openUrl(EmailAnAlle::MailtoUrl(EmailAnAlle::Adressen(gespeichert)));
}

// Built from three small steps: grid finds the table to act on, change edits its font, and
// takeSize checks a typed size before calling change. The controls write to the grid through
// these, and the handler at the end carries the grid's font back to the controls.
void ProgramCommands::fontCommands()
{
    TfrmMain* m = &m_main;
    // Both boxes are found by object name and used without a null test, so the ribbon must already
    // contain them under exactly these names.
    auto* name = m->ribbon()->findChild<QFontComboBox*>(QStringLiteral("Schriftart"));
    auto* size = m->ribbon()->findChild<QComboBox*>(QStringLiteral("Schriftgröße"));
    // Looked up afresh on each call, because the attached window can change or close between two
    // commands; a stored view pointer could dangle.
    const auto grid = [m]() -> QTableView* {
        TfrmBasisFensterData* w = m->attachedDataWindow();
        return w && w->MitContextTabelle() && w->MyGrid ? w->MyGrid->view() : nullptr;
    };
    const auto change = [grid](const std::function<void(QFont&)>& edit) {
        if (QTableView* v = grid()) {
            // Edits a copy of the current font, so the attributes a command does not touch
            // survive. Without a grid nothing happens.
            QFont f = v->font();
            edit(f);
            v->setFont(f);
        }
    };
    QObject::connect(name, &QFontComboBox::currentFontChanged, m, [change](const QFont& font) {
        change([&font](QFont& f) { f.setFamily(font.family()); });
    });
    // For example " 12 " gives 12 points, while "12pt", "0" and "-3" leave the font alone.
    const auto takeSize = [change](const QString& text) {
        bool ok = false;
        const int points = text.trimmed().toInt(&ok);
        if (ok && points > 0) // a text that is no whole number is ignored
            change([points](QFont& f) { f.setPointSize(points); });
    };
    QObject::connect(size, &QComboBox::textActivated, m, takeSize);
    // Typed sizes are taken when editing ends, not at each keystroke; otherwise typing 12 would
    // first set the grid to 1 point. The box must be editable, or it has no line edit.
    QObject::connect(size->lineEdit(), &QLineEdit::editingFinished, m,
                     [size, takeSize] { takeSize(size->currentText()); });
    for (const auto& [command, apply] :
         {std::pair<const char*, void (*)(QFont&, bool)>{"miFett", [](QFont&f, bool on) { f.setBold(on); }},
          std::pair<const char*, void (*)(QFont&, bool)>{"miKursiv",
                                                         [](QFont&f, bool on) { f.setItalic(on); }},
          std::pair<const char*, void (*)(QFont&, bool)>{"miUnterstrichen",
                                                         [](QFont&f, bool on) { f.setUnderline(on); }}}) {
        // The function pointer is captured by value because the loop's table is gone when the
        // action fires. The bool is the action's checked state, so these actions have to be
        // checkable.
        QObject::connect(m->action(QLatin1String(command)), &QAction::triggered, m,
                         [change, apply = apply](bool on) { change([&](QFont& f) { apply(f, on); }); });
    }
    // The tab's controls are there with the tab and show the font of the grid it acts on.
    name->setEnabled(false);
    size->setEnabled(false);
    QObject::connect(m, &TfrmMain::contextTabelleChanged, m, [m, name, size, grid] {
        QTableView* v = grid();
        name->setEnabled(v != nullptr);
        size->setEnabled(v != nullptr);
        // Without a grid the controls keep showing the last font, merely disabled.
        if (!v)
            return;
        const QFont f = v->font();
        // Without the blockers setCurrentFont would emit currentFontChanged, and merely showing a
        // font would write its family back to the grid. The actions below need none: setChecked
        // emits toggled, whereas the commands listen to triggered.
        const QSignalBlocker b1(name), b2(size);
        name->setCurrentFont(f);
        size->setEditText(QString::number(f.pointSize()));
        m->action(QStringLiteral("miFett"))->setChecked(f.bold());
        m->action(QStringLiteral("miKursiv"))->setChecked(f.italic());
        m->action(QStringLiteral("miUnterstrichen"))->setChecked(f.underline());
    });
}
