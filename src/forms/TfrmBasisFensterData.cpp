/*
 * Ties a window to one main query, its detail and lookup queries and a transaction of its own.
 * Record set events drive the work: opening the main query opens the lookups before it and the
 * details after it, and leaving a row posts its edit. SpeichernPruefen() posts what is being
 * edited and CommitAndRefresh() commits, re-reads and tells other windows through a job. The flags
 * CommitInAction, FCreateInProcess and DoRefresh keep these two from running into each other and
 * carry a refresh that has to wait for an edit. Printing, the report designer and export work on
 * the same grid.
 */
#include "forms/TfrmBasisFensterData.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "common/UserTemplates.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/GridExport.h"
#include "forms/RecordSet.h"
#include "forms/ReportDesigner.h"

#include <QApplication>
#include <QFileDialog>
#include <QFocusEvent>

namespace {
// Sets a flag for the duration of a block, also when the block ends with an exception.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    // Sets false rather than the earlier value, so two guards on the same flag must not be nested.
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

// The Alt+F4 hot key is off while a report, the preview or the designer is shown.
class HotKeyOff {
public:
    HotKeyOff() { FormsHost::current().SetAltF4Enabled(false); }
    ~HotKeyOff() { FormsHost::current().SetAltF4Enabled(true); }
    HotKeyOff(const HotKeyOff&) = delete;
    HotKeyOff& operator=(const HotKeyOff&) = delete;
};
} // namespace

TfrmBasisFensterData::TfrmBasisFensterData(QWidget* parent, int job, WindowKind kind,
                                           std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFenster(parent), Job(job), m_kind(kind),
      m_transaction(transaction ? std::move(transaction) : FormsHost::current().NewTransaction()),
      m_qry(new RecordSet(m_transaction.get(), this))
{
    m_qry->setObjectName(QStringLiteral("qry"));
    m_qry->setLockMode(RecordSet::LockMode::Immediate);
    m_tiRefresh.setInterval(RefreshIntervalMs);
    connect(&m_tiRefresh, &QTimer::timeout, this, [this] { UserAction([this] { RefreshNw(); }); });
    WireQuery();
    FormsHost::current().RegisterWindow(this, JobsConcerning(kind, job), [this](int j) { JobErhalten(j); });
}

TfrmBasisFensterData::~TfrmBasisFensterData()
{
    // No job may reach the window while its parts are taken down.
    FormsHost::current().Unregister(this);
    m_tiRefresh.stop();
    // The handlers capture this window and call its methods, so none may fire while it is being
    // destroyed.
    m_qry->events = {};
}

// Routes the query's events to the window's methods. The two scroll events are left out here:
// AttachScrollEvents() sets them once the query is open, so the first positioning does not run the
// save check.
void TfrmBasisFensterData::WireQuery()
{
    RecordSet::Events& ev = m_qry->events;
    ev.beforeOpen = [this] { qryBeforeOpen(); };
    ev.afterOpen = [this] { qryAfterOpen(); };
    ev.beforeClose = [this] { DetailsSchliessen(); };
    ev.afterClose = [this] { LookupsSchliessen(); };
    ev.beforePost = [this] { qryBeforePost(); };
    ev.afterPost = [this] { qryAfterPost(); };
    ev.afterCancel = [this] { qryAfterCancel(); };
    ev.afterDelete = [this] { qryAfterDelete(); };
    // A refresh first commits (retaining), so it sees what other transactions committed.
    ev.beforeRefresh = [this] { m_transaction->commitRetaining(); };
    ev.afterRefresh = [this] {
        DetailsAktualisieren();
        LookupsAktualisieren();
    };
    ev.onError = [](const DatabaseError& e, RecordSet::Operation) {
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
}

void TfrmBasisFensterData::AttachScrollEvents()
{
    m_qry->events.beforeScroll = [this] { qryBeforeScroll(); };
    m_qry->events.afterScroll = [this] { qryAfterScroll(); };
}

// Used around opening, posting and re-reading. A scroll during these steps would enter
// qryBeforeScroll() and try to save again in the middle of the operation.
void TfrmBasisFensterData::DetachScrollEvents()
{
    m_qry->events.beforeScroll = nullptr;
    m_qry->events.afterScroll = nullptr;
}

void TfrmBasisFensterData::FormCreate()
{
    // While this flag is set, SpeichernPruefen() and CommitAndRefresh() return at once, so events
    // fired by the opening cannot commit a half-built window.
    FlagGuard creating(FCreateInProcess);
    NoAfterScroll = true;
    if (m_transaction->inTransaction())
        m_transaction->rollback();
    TfrmBasisFenster::FormCreate();
    m_transaction->startTransaction();
    m_qry->open();
    // Opening the query has already run qryAfterScroll() once through qryAfterOpen(), with
    // NoAfterScroll set. This call repeats it for the first row with the flag cleared; a window
    // that sets KeepNoAfterScroll clears the flag itself when it is ready.
    if (!KeepNoAfterScroll) {
        NoAfterScroll = false;
        qryAfterScroll();
    }
}

namespace {
// Tells the window when its grid gains or loses the focus.
class GridFocusWatch : public QObject {
public:
    GridFocusWatch(TfrmBasisFensterData* window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_window->SetMitContextTabelle(true);
        else if (event->type() == QEvent::FocusOut && m_window->GridVerlaesstFokusImFenster(event))
            m_window->SetMitContextTabelle(false);
        // The filter just watches; the event goes on to the grid's view.
        return false;
    }

private:
    TfrmBasisFensterData* m_window;
};
} // namespace

bool TfrmBasisFensterData::GridVerlaesstFokusImFenster(const QEvent* focusOut) const
{
    // A menu or pop-up over the grid, the ribbon (a font list takes the focus), a dialog or
    // another window: the grid stays the one the table's commands act on. Only another control
    // of this window takes the context away. Qt names the new focus widget before it sends the
    // focus-out.
    if (static_cast<const QFocusEvent*>(focusOut)->reason() == Qt::PopupFocusReason)
        return false;
    // There is no focus widget when the whole application loses the focus; the grid then keeps the
    // context.
    const QWidget* next = QApplication::focusWidget();
    return next && isAncestorOf(next);
}

void TfrmBasisFensterData::SetMitContextTabelle(bool value)
{
    if (FMitContextTabelle == value)
        return;
    FMitContextTabelle = value;
    // An inactive window just remembers the value; FormActivate() attaches the window when its
    // turn comes.
    if (FormsHost::current().ActiveMdiChild() == this)
        FormsHost::current().AttachDataWindow(this);
}

void TfrmBasisFensterData::ContextTabelleFolgt(QWidget* gridView)
{
    // The watch is a child of the view and is deleted with it. A view that already has the focus
    // sends no further focus-in, hence the check that follows.
    gridView->installEventFilter(new GridFocusWatch(this, gridView));
    if (gridView->hasFocus())
        SetMitContextTabelle(true);
}

void TfrmBasisFensterData::FormActivate()
{
    TfrmBasisFenster::FormActivate();
    FormsHost::current().AttachDataWindow(this);
}

// Saves the open edits, closes the query and ends the transaction, in that order. If one of these
// steps fails, false goes back to closeEvent(), which keeps the window open, and the settings are
// not stored. Without a running transaction there is nothing to save.
bool TfrmBasisFensterData::FormClose()
{
    m_tiRefresh.stop();
    if (m_transaction->inTransaction()) {
        const bool ok = UserAction([this] {
            SpeichernPruefen(false);
            m_qry->close();
            m_transaction->commit();
        });
        if (!ok)
            return false;
    }
    return TfrmBasisFenster::FormClose();
}

// --- Query events ---

void TfrmBasisFensterData::qryBeforeOpen()
{
    // Under the display lock AnzeigeSperren() has detached the events already, and
    // AnzeigeFreigeben() attaches them at the end. qryAfterOpen() makes the same check, so a
    // reopen inside CommitAndRefresh() does not run qryAfterScroll() too early.
    if (!m_controlsDisabled)
        DetachScrollEvents();
    LookupsOeffnen();
}

void TfrmBasisFensterData::qryAfterOpen()
{
    if (!m_controlsDisabled) {
        AttachScrollEvents();
        qryAfterScroll();
    }
    DetailsOeffnen();
}

void TfrmBasisFensterData::qryBeforePost()
{
    DetachScrollEvents();
}

void TfrmBasisFensterData::qryAfterPost()
{
    AttachScrollEvents();
}

void TfrmBasisFensterData::qryAfterCancel()
{
    // Makes up for a refresh that RefreshNw() put off because a row was being edited.
    if (DoRefresh)
        CommitAndRefresh(true, false, QString(), true, false);
}

void TfrmBasisFensterData::qryBeforeScroll()
{
    SpeichernPruefen(false);
}

// --- Display lock ---

void TfrmBasisFensterData::AnzeigeSperren()
{
    // With NoDisable the grid goes on painting and m_controlsDisabled stays false; the scroll
    // events are detached in either case.
    if (!NoDisable) {
        m_controlsDisabled = true;
        if (MyGrid)
            MyGrid->setUpdatesEnabled(false);
    }
    DetachScrollEvents();
}

void TfrmBasisFensterData::AnzeigeFreigeben(bool runAfterScroll)
{
    if (!NoDisable) {
        m_controlsDisabled = false;
        if (MyGrid)
            MyGrid->setUpdatesEnabled(true);
    }
    // One call stands in for the scroll events missed during the lock. It comes before they are
    // attached again, so a move made inside it does not trigger a save check.
    if (runAfterScroll)
        qryAfterScroll();
    AttachScrollEvents();
}

// --- Details and lookups ---

namespace {
void openAll(const QList<RecordSet*>& list)
{
    for (RecordSet* q : list) {
        if (!q->isOpen())
            q->open();
    }
}

void closeAll(const QList<RecordSet*>& list)
{
    // Closes in the reverse of the opening order, so a detail registered after its master is
    // closed before it.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->isOpen())
            (*it)->close();
    }
}

void refreshAll(const QList<RecordSet*>& list)
{
    for (RecordSet* q : list) {
        // A query being edited is skipped so that the user's input is not lost.
        if (q->isOpen() && !q->isEditing())
            q->refresh();
    }
}
} // namespace

void TfrmBasisFensterData::DetailsOeffnen()
{
    openAll(FDetailQueries);
}
void TfrmBasisFensterData::DetailsSchliessen()
{
    closeAll(FDetailQueries);
}
void TfrmBasisFensterData::DetailsAktualisieren()
{
    // A detail that follows the main query's row (directly or through another detail) was read
    // again by the main query's re-read already.
    const auto followsMain = [this](const RecordSet* q) {
        // Walks up the chain of masters. For a detail of a detail, the first master is the outer
        // detail and the next is m_qry, so the query is skipped below. A query without a master,
        // or with a different one at the top, is refreshed. The depth limit ends the walk should
        // the masters form a ring.
        const RecordSet* m = q->master();
        for (int depth = 0; m != nullptr && m != m_qry && depth < 8; ++depth)
            m = m->master();
        return m != nullptr && m == m_qry;
    };
    for (RecordSet* q : FDetailQueries) {
        if (q->isOpen() && !q->isEditing() && !followsMain(q))
            q->refresh();
    }
}
void TfrmBasisFensterData::LookupsOeffnen()
{
    openAll(FLookupQueries);
}
void TfrmBasisFensterData::LookupsSchliessen()
{
    closeAll(FLookupQueries);
}
void TfrmBasisFensterData::LookupsAktualisieren()
{
    refreshAll(FLookupQueries);
}

void TfrmBasisFensterData::RegisterQuery(RecordSet* query, QList<RecordSet*>& list)
{
    // A query registered twice is kept once. The order of registration is the order of opening.
    if (!list.contains(query))
        list.append(query);
}

void TfrmBasisFensterData::UnRegisterQuery(RecordSet* query, QList<RecordSet*>& list)
{
    // Closed here because closeAll() no longer reaches a query that has left the list.
    if (query->isOpen())
        query->close();
    list.removeAll(query);
}

int TfrmBasisFensterData::GetQueryIndex(RecordSet* query, const QList<RecordSet*>& list)
{
    // Gives -1 for a query that is not in the list.
    return static_cast<int>(list.indexOf(query));
}

bool TfrmBasisFensterData::IsQueryRegistered(RecordSet* query, const QList<RecordSet*>& list)
{
    return list.contains(query);
}

// --- Refresh, save and commit ---

void TfrmBasisFensterData::RefreshNw()
{
    if (m_qry->isEditing() || DetailsInEdit()) {
        DoRefresh = true; // the timer keeps running and asks again
        return;
    }
    CommitAndRefresh(true, false, QString(), true, false);
}

// Restarts the wait instead of reading at once. Three jobs arriving within one interval therefore
// lead to a single re-read, one interval after the last of them.
void TfrmBasisFensterData::RefreshNow()
{
    m_tiRefresh.stop();
    m_tiRefresh.start();
}

void TfrmBasisFensterData::JobErhalten(int /*job*/)
{
    RefreshNow();
}

bool TfrmBasisFensterData::Locate(const QString& rowId)
{
    // If the row is gone, the details are left as they are and the caller gets false.
    if (!m_qry->locateRowKey(rowId))
        return false;
    LocateDetails();
    return true;
}

// Posts the main row and the details if they are being edited, and tells whether there was
// something to save; DoSave counts as a save made elsewhere. With NoCommit the commit is left to
// the caller, as CommitAndRefresh() needs when it saves as its own first step.
bool TfrmBasisFensterData::SpeichernPruefen(bool NoCommit)
{
    if (FCreateInProcess)
        return false;
    bool result = false;
    {
        // The guard must end with this block: CommitAndRefresh() returns at once while
        // CommitInAction is set, so the calls below would do nothing. Inside the block it stops
        // events of the post from committing before the details are posted.
        FlagGuard inAction(CommitInAction);
        bool saved = false;
        if (m_qry->isEditing()) {
            m_qry->post();
            saved = true;
        }
        // The details are posted whether or not the main row was: a row and its details are often
        // edited together, and a detail left in its edit would be lost when the window closes.
        const bool details = SpeichernPruefenDetails();
        result = saved || details || DoSave;
    }
    // A save is committed and announced to the other windows, with a re-read just when one was
    // waiting. If nothing was saved, a waiting refresh still runs, without a job.
    if (result && !NoCommit)
        CommitAndRefresh(DoRefresh, true, QString(), false, false);
    else if (DoRefresh)
        CommitAndRefresh(true, false, QString(), false, false);
    return result;
}

// Commits, keeping the transaction going, and then does what the arguments ask. blRefresh re-reads
// the rows, blSubmit sends the window's job, and MitSpeichern posts open edits first. MitOpen
// closes and reopens the query instead of refreshing it. RowID names the row to go to; a null
// string means the current one.
void TfrmBasisFensterData::CommitAndRefresh(bool blRefresh, bool blSubmit, const QString& RowID,
                                            bool MitSpeichern, bool MitOpen)
{
    if (CommitInAction || FCreateInProcess)
        return;
    // This run does the re-read that the timer was waiting for.
    if (blRefresh || DoRefresh)
        m_tiRefresh.stop();
    AnzeigeSperren();
    bool released = false;
    // Lifts the display lock once, on success or on failure. blRefresh is captured by reference,
    // so a pending refresh added further down also makes AnzeigeFreigeben() run qryAfterScroll().
    auto release = [&] {
        if (!released) {
            released = true;
            AnzeigeFreigeben(blRefresh);
        }
    };
    try {
        const QString key = RowID.isNull() ? m_qry->rowKey() : RowID;
        // The waiting refresh is moved into a local and the flag cleared before saving. Otherwise
        // SpeichernPruefen(true) would find DoRefresh set and start a second CommitAndRefresh()
        // inside this one.
        const bool pending = DoRefresh;
        DoRefresh = false;
        DoSave = false;
        if (MitSpeichern)
            blSubmit = SpeichernPruefen(true) || blSubmit;
        blRefresh = blRefresh || pending;
        if (MitOpen && blRefresh)
            m_qry->close();
        if (m_transaction->inTransaction())
            m_transaction->commitRetaining();
        else
            m_transaction->startTransaction();
        if (blRefresh) {
            if (MitOpen) {
                m_qry->open();
                // With NoDisable the reopening has attached the scroll events again. Locating the
                // old row must not run the save check, which could commit and refresh once more
                // from in here. A key of "-" leaves the query where it opened.
                m_qry->events.beforeScroll = nullptr;
                if (key != QLatin1String("-"))
                    Locate(key);
                m_qry->events.beforeScroll = [this] { qryBeforeScroll(); };
            }
            else if (m_qry->isOpen()) {
                m_qry->refresh();
                // A move is needed just when the caller named a row and the refresh did not end on
                // it.
                if (!RowID.isNull() && m_qry->rowKey() != RowID)
                    Locate(RowID);
            }
        }
    }
    catch (...) {
        release();
        throw;
    }
    release();
    // Sent after the commit, since other transactions cannot read the new rows before it, and
    // after the lock is lifted, so the window is usable again by then.
    if (blSubmit && Job != 0) {
        try {
            // The window that saved is the sender: it has its rows already and is not refreshed.
            FormsHost::current().SendJob(Job, this);
        }
        catch (const std::exception&) {
            // A job that cannot be sent must not undo the save; the others refresh later.
        }
    }
}

// --- Printing, designer, export ---

void TfrmBasisFensterData::BerichtDaten()
{
    // Cleared first, so that data from an earlier report does not stay attached when there is no
    // grid.
    m_report.clearData();
    if (MyGrid)
        m_report.setDataSource(QStringLiteral("Daten"), MyGrid->reportData());
}

bool TfrmBasisFensterData::BerichtVorbereiten()
{
    // Without a template name there is nothing to print; callers stop on false. A template that
    // fails to load reaches the user through UserAction() in the click handlers.
    if (ReportFileName.isEmpty())
        return false;
    m_report.loadTemplate(ReportFileName);
    if (m_report.hasObject(QString::fromLatin1(Report::FooterObjectName)))
        m_report.setObjectText(QString::fromLatin1(Report::FooterObjectName), Report::FooterLine());
    BerichtDaten();
    return true;
}

void TfrmBasisFensterData::DruckenAuf(Report::Device device)
{
    // Posts and commits the open edits first, so the report shows what the user has just typed.
    SpeichernPruefen(false);
    if (!BerichtVorbereiten())
        return;
    HotKeyOff off;
    m_report.show(device, this);
}

void TfrmBasisFensterData::DruckenAlsPdf(const QString& fileName)
{
    SpeichernPruefen(false);
    if (BerichtVorbereiten())
        m_report.printToPdf(fileName);
}

// A missing or broken template is shown to the user (UserAction gives its text).
void TfrmBasisFensterData::miDruckenClick()
{
    UserAction([this] { DruckenAuf(Report::Device::Printer); });
}

void TfrmBasisFensterData::miSeitenvorschauClick()
{
    UserAction([this] { DruckenAuf(Report::Device::Screen); });
}

void TfrmBasisFensterData::miDruckDesignerClick()
{
    HotKeyOff off;
    bool prepared = false;
    // Two cases end here: preparing failed, or it returned false because no template is set.
    if (!UserAction([this, &prepared] { prepared = BerichtVorbereiten(); }) || !prepared)
        return;
    ReportDesigner designer(m_report, this);
    designer.setObjectName(QStringLiteral("Designer"));
    // The designer keeps its window placement beside the window's settings.
    const QString key = cxPropStore().key() + QStringLiteral("/RBuilder");
    const QByteArray geometry = SettingsStore::value(key, QStringLiteral("Geometry")).toByteArray();
    if (!geometry.isEmpty())
        designer.restoreGeometry(geometry);
    const bool accepted = designer.exec() == QDialog::Accepted;
    // The placement is kept even when the designer was cancelled; the template itself is written
    // just on acceptance.
    SettingsStore::setValue(key, QStringLiteral("Geometry"), designer.saveGeometry());
    if (!accepted)
        return;
    UserAction([this] {
        m_report.reportTemplate().save(ReportFileName);
        // An update keeps a template the user shaped here.
        UserTemplates::markChanged(ReportFileName, AppPath());
    });
}

bool TfrmBasisFensterData::ExportTo(const QString& fileName)
{
    if (!MyGrid)
        return false;
    // The export writes the view's rows: all of them, not the first ones read for the first sight.
    MyGrid->recordSet()->completeRows();
    return GridExport::exportGrid(*MyGrid->view(), fileName);
}

void TfrmBasisFensterData::miExportClick(ExportKind kind)
{
    if (!MyGrid)
        return;
    QString filter;
    QString suffix;
    switch (kind) {
    case ExportKind::Excel:
        filter = QStringLiteral("Excel-Arbeitsmappe (*.xlsx)");
        suffix = QStringLiteral("xlsx");
        break;
    case ExportKind::Html:
        filter = QStringLiteral("HTML Datei (*.htm *.html)");
        suffix = QStringLiteral("html");
        break;
    case ExportKind::Xml:
        filter = QStringLiteral("XML Datei (*.xml)");
        suffix = QStringLiteral("xml");
        break;
    case ExportKind::Text:
        filter = QStringLiteral("Text-Tabelle (*.txt)");
        suffix = QStringLiteral("txt");
        break;
    }
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filter);
    // Added when the user types a name without an extension: for Excel, "liste" becomes
    // "liste.xlsx".
    dlg.setDefaultSuffix(suffix);
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    UserAction([this, &dlg] { ExportTo(dlg.selectedFiles().first()); });
}
