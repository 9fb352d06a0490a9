/*
 * Runs an editable grid in a dialog on a transaction of its own, so that posted rows become
 * permanent only when the dialog is closed with OK. FormCreate starts the transaction and opens
 * the query; the hooks set in WireQuery then keep DataChanged, the menu and the button captions in
 * step with the record set. Both buttons first end an open edit and leave the dialog open; only
 * without one do they commit or roll back and close.
 */
#include "forms/TfrmBasisDialogData.h"

#include "common/CommonRoutines.h"
#include "data/RefreshRegistry.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/SharedStyles.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString msgDoppelteId = QStringLiteral(
    "Es ist ein nicht behebbarer Fehler aufgetreten (doppelte ID).||Bitte wenden Sie sich an den Support.");
const QString msgWirklichAbbrechen =
    QStringLiteral("Möchten Sie wirklich abbrechen?||||Es gehen dann alle Änderungen verloren!");
const QString msgWirklichLoeschen = QStringLiteral("Wirklich löschen?");
} // namespace

// A transaction handed in is taken over, otherwise the host supplies one. m_qry works on the raw
// pointer, so m_transaction has to be initialised before it.
TfrmBasisDialogData::TfrmBasisDialogData(QWidget* parent, int job, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialog(parent), Job(job),
      m_transaction(transaction ? std::move(transaction) : FormsHost::current().NewTransaction()),
      m_qry(new RecordSet(m_transaction.get(), this)), m_grd(new DataGrid(m_qry, QStringLiteral("view"))),
      m_ppm(new QMenu(this))
{
    m_qry->setObjectName(QStringLiteral("qry"));
    m_qry->setLockMode(RecordSet::LockMode::Immediate);
    m_ppm->setObjectName(QStringLiteral("ppm"));
    m_miSpeichern = m_ppm->addAction(QStringLiteral("&Speichern"));
    m_miSpeichern->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_miAbbrechen = m_ppm->addAction(QStringLiteral("&Abbrechen"));
    m_ppm->addSeparator();
    m_miEinfuegen = m_ppm->addAction(QStringLiteral("&Einfügen"));
    m_miEinfuegen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    m_miLoeschen = m_ppm->addAction(QStringLiteral("&Löschen"));
    m_miLoeschen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_miSpeichern->setEnabled(false);
    m_miAbbrechen->setEnabled(false);
    for (QAction* a : {m_miSpeichern, m_miAbbrechen, m_miEinfuegen, m_miLoeschen}) {
        // The actions belong to the dialog as well as the menu, so their shortcuts work while the
        // menu is closed, but only with the focus inside this dialog.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    connect(m_miSpeichern, &QAction::triggered, this, [this] { UserAction([this] { m_qry->post(); }); });
    connect(m_miAbbrechen, &QAction::triggered, this, [this] { UserAction([this] { m_qry->cancel(); }); });
    connect(m_miEinfuegen, &QAction::triggered, this, [this] { UserAction([this] { m_qry->insert(); }); });
    connect(m_miLoeschen, &QAction::triggered, this, [this] { UserAction([this] { m_qry->deleteRow(); }); });

    m_grd->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grd->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_ppm->exec(m_grd->view()->viewport()->mapToGlobal(pos)); });
    m_grd->view()->horizontalHeader();

    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_grd, 1);

    // "&Schließen" is not the default button and has no modal result of its own.
    btnOK()->setText(QStringLiteral("&Schließen"));
    btnOK()->setDefault(false);
    btnOK()->setAutoDefault(false);
    btnAbbruch()->setEnabled(false);
    WireQuery();
    // Only these three jobs are listened for here, whereas btnOKClick sends whatever nonzero Job
    // the dialog has.
    if (job == DataJob::Pferde || job == DataJob::Longenfuehrer || job == DataJob::Pruefungen)
        FormsHost::current().RegisterDialog(this, {job}, [this](int j) { JobErhalten(j); });
}

TfrmBasisDialogData::~TfrmBasisDialogData()
{
    // Unregistering and clearing the hooks come before the close, so neither a job nor the query
    // calls into a dialog that is being destroyed.
    FormsHost::current().Unregister(this);
    // The query goes first, then the transaction is committed: what is still open was saved
    // by the user's own choice (cancel paths have rolled back already).
    try {
        m_qry->events = {};
        m_qry->close();
        if (m_transaction && m_transaction->inTransaction())
            m_transaction->commit();
    }
    catch (const std::exception&) {
        // Nothing to tell the user any more while the dialog goes away; the server rolls an
        // unfinished transaction back.
    }
}

void TfrmBasisDialogData::FormCreate()
{
    // Closing by either button uses a retaining commit or rollback, which leaves the transaction
    // open. It is ended here so that a dialog shown again starts with a fresh one; what OK
    // committed is not affected.
    if (m_transaction->inTransaction())
        m_transaction->rollback();
    TfrmBasisDialog::FormCreate();
    DataChanged = false;
    FIDRuns = 0;
    m_transaction->startTransaction();
    m_qry->open();
    SetEscStatus();
}

void TfrmBasisDialogData::WireQuery()
{
    RecordSet::Events& ev = m_qry->events;
    ev.beforeOpen = [this] { qryBeforeOpen(); };
    // qryBeforeOpen took the scroll hook away, so opening and the move to the first row do not
    // trigger it. It is set again here and called once by hand for the row now current, unless
    // blKeepAfterScrollNil keeps it off.
    ev.afterOpen = [this] {
        m_qry->first();
        if (!blKeepAfterScrollNil) {
            m_qry->events.afterScroll = [this] { qryAfterScroll(); };
            qryAfterScroll();
        }
    };
    ev.afterInsert = [this] { qryAfterInsert(); };
    ev.afterEdit = [this] { SetEscStatus(); };
    ev.beforePost = [this] { qryBeforePost(); };
    ev.afterPost = [this] { qryAfterPost(); };
    ev.afterCancel = [this] { qryAfterCancel(); };
    ev.afterDelete = [this] {
        DataChanged = true;
        SetEscStatus();
    };
    ev.afterRefresh = [this] { DoRefresh = false; };
    ev.beforeDelete = [] {
        // Throwing is what stops the delete when the user does not answer yes.
        if (AskYesNo(msgWirklichLoeschen) != mrYes)
            throw AbortOperation();
    };
    ev.onError = [this](const DatabaseError& e, RecordSet::Operation op) {
        // A new row whose generated key is already taken gets the next generator value and is
        // posted again. If MaxIDRuns were 3, the first three failures would each retry and the
        // fourth would warn, reset the count and give up. A successful post also resets the count.
        if (op == RecordSet::Operation::Post && IsDuplicateKey(e) && !m_qry->keyGenerator().isEmpty() &&
            !m_qry->keyFields().isEmpty()) {
            ++FIDRuns;
            if (FIDRuns <= MaxIDRuns) {
                m_qry->setValue(m_qry->keyFields().first(), m_qry->nextGeneratorValue());
                return RecordSet::ErrorAction::Retry;
            }
            ShowWarning(msgDoppelteId);
            FIDRuns = 0;
            return RecordSet::ErrorAction::Abort;
        }
        FormsHost::current().FBFehlerBehandlung(e, true);
        return RecordSet::ErrorAction::Abort;
    };
    connect(m_qry, &RecordSet::stateChanged, this, &TfrmBasisDialogData::SetEscStatus);
}

void TfrmBasisDialogData::qryBeforeOpen()
{
    m_qry->events.afterScroll = nullptr;
}

void TfrmBasisDialogData::qryAfterInsert()
{
    SetEscStatus();
}

void TfrmBasisDialogData::qryAfterPost()
{
    DataChanged = true;
    FIDRuns = 0;
    SetEscStatus();
    if (DoRefresh)
        Refresh();
}

void TfrmBasisDialogData::qryAfterCancel()
{
    SetEscStatus();
    if (DoRefresh)
        Refresh();
}

// During an edit the request is only noted in DoRefresh, because reading again would disturb the
// row being edited. qryAfterPost and qryAfterCancel then call this again, and the afterRefresh
// hook clears the flag.
void TfrmBasisDialogData::Refresh()
{
    if (!m_qry->isOpen())
        return;
    if (m_qry->isEditing()) {
        DoRefresh = true;
        return;
    }
    m_qry->refresh();
}

void TfrmBasisDialogData::JobErhalten(int /*job*/)
{
    // A hidden dialog reads its list again when it is shown next.
    if (isVisible())
        Refresh();
}

void TfrmBasisDialogData::SetOKIsSelect(bool value)
{
    // In select mode a double click chooses the row instead of editing the cell.
    QAbstractItemView* view = m_grd->view();
    // The triggers are saved only on the change into select mode; a second call with true would
    // otherwise save the already reduced set and lose the double click for good.
    if (value && !FOKIsSelect) {
        m_editTriggers = view->editTriggers();
        view->setEditTriggers(m_editTriggers & ~QAbstractItemView::DoubleClicked);
    }
    else if (!value && FOKIsSelect)
        view->setEditTriggers(m_editTriggers);
    FOKIsSelect = value;
    disconnect(m_dblClick);
    if (value)
        m_dblClick = connect(m_grd, &DataGrid::cellDoubleClicked, this, [this] { viewCellDblClick(); });
    SetButtonCaptions();
}

void TfrmBasisDialogData::SetEscStatus()
{
    const bool editing = m_qry->isEditing();
    m_miAbbrechen->setEnabled(editing);
    // Esc belongs to the menu action only during an edit. Otherwise the key must stay free to
    // reach the dialog, where it ends in reject().
    m_miAbbrechen->setShortcut(editing ? QKeySequence(Qt::Key_Escape) : QKeySequence());
    m_miSpeichern->setEnabled(editing);
    btnAbbruch()->setEnabled(editing || DataChanged);
    SetButtonCaptions();
}

void TfrmBasisDialogData::SetButtonCaptions()
{
    if (m_qry->isEditing())
        btnOK()->setText(QStringLiteral("&Speichern"));
    else if (FOKIsSelect)
        btnOK()->setText(QStringLiteral("Aus&wählen"));
    else
        btnOK()->setText(QStringLiteral("&Schließen"));
}

// During an edit this only posts, and a second click closes. A failed commit keeps the dialog open
// with its changes. The job is sent after the commit, because other transactions cannot see the
// changes before it.
void TfrmBasisDialogData::btnOKClick()
{
    if (m_qry->isEditing()) {
        UserAction([this] { m_qry->post(); });
        return;
    }
    try {
        m_transaction->commitRetaining();
    }
    catch (const DatabaseError& e) {
        ShowError(e.message());
        return;
    }
    if (DataChanged) {
        FormsHost::current().SetDatenSindNeu(false);
        if (Job != 0)
            FormsHost::current().SendJob(Job, nullptr);
    }
    done(QDialog::Accepted);
}

// The question appears only if something was posted or deleted since FormCreate. This ends with
// done() and not reject(), which would lead back here.
void TfrmBasisDialogData::btnAbbruchClick()
{
    if (m_qry->isEditing()) {
        UserAction([this] { m_qry->cancel(); });
        return;
    }
    if (DataChanged && AskWarningYesNoDefaultNo(msgWirklichAbbrechen) != mrYes)
        return;
    try {
        m_transaction->rollbackRetaining();
        DataChanged = false;
        // The cached rows still show what was rolled back; read them again.
        if (m_qry->isOpen())
            m_qry->refresh();
    }
    catch (const DatabaseError& e) {
        ShowError(e.message());
        return;
    }
    SetEscStatus();
    done(QDialog::Rejected);
}

// Esc arrives here. An edit is cancelled first; a disabled OK button means a silent cancel is
// running, and the key is ignored. With changes pending it acts as Abbruch, and with none as OK,
// so an untouched dialog closes as accepted.
void TfrmBasisDialogData::reject()
{
    if (m_qry->isEditing()) {
        UserAction([this] { m_qry->cancel(); });
        return;
    }
    if (!btnOK()->isEnabled())
        return;
    if (btnAbbruch()->isEnabled())
        btnAbbruchClick();
    else
        btnOKClick();
}

void TfrmBasisDialogData::closeEvent(QCloseEvent* event)
{
    // The window manager's close (its button or Alt+F4): the cancel path.
    event->ignore();
    // If the edit cannot be cancelled the dialog stays open; otherwise the event stays ignored and
    // done() does the closing.
    if (m_qry->isEditing() && !UserAction([this] { m_qry->cancel(); }))
        return;
    btnAbbruchClick();
}

bool TfrmBasisDialogData::event(QEvent* e)
{
    const bool handled = TfrmBasisDialog::event(e);
    // For these two jobs the rows are read again whenever the window becomes active, except during
    // an edit.
    if (e->type() == QEvent::WindowActivate && (Job == 62 || Job == 63) && m_qry->isOpen() &&
        !m_qry->isEditing())
        UserAction([this] { m_qry->refresh(); });
    return handled;
}

// Must be paired with EndSilentCancel, which restores the saved autoEdit. Until then no new edit
// starts by itself, and the disabled OK button makes reject() do nothing.
void TfrmBasisDialogData::BeginSilentCancel()
{
    TfrmBasisDialog::BeginSilentCancel();
    m_savedAutoEdit = m_qry->autoEdit();
    m_qry->setAutoEdit(false);
    btnOK()->setEnabled(false);
}

// Cancel and rollback are guarded separately, so a failing cancel does not prevent the rollback.
// Unlike Abbruch, this asks nothing and ends the transaction completely; FormCreate starts the
// next one.
void TfrmBasisDialogData::DiscardChanges()
{
    try {
        m_qry->cancel();
    }
    catch (const std::exception&) {
        // The connection is gone; the edit is thrown away with the transaction.
    }
    try {
        m_transaction->rollback();
    }
    catch (const std::exception&) {
        // Likewise: a lost connection ends the transaction on the server.
    }
    DataChanged = false;
}

void TfrmBasisDialogData::EndSilentCancel()
{
    btnOK()->setEnabled(true);
    m_qry->setAutoEdit(m_savedAutoEdit);
    TfrmBasisDialog::EndSilentCancel();
}
