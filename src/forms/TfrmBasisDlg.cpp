/*
 * Runs a dialog from show to close. Showing it remembers the host's dialog flag and name and puts
 * this dialog in their place; closing hands the remembered pair back, so a dialog opened over
 * another one leaves the outer one registered. FResetDialog tells whether the pair has been handed
 * back already. Both ways out, done() and SilentCancel(), end in FormClose(), which also stores
 * the settings that FormCreate() restored.
 */
#include "forms/TfrmBasisDlg.h"

#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/SharedStyles.h"

#include <QApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>

namespace {
const QString silentCancelText =
    QStringLiteral("Verbindung zum Server verloren. Es wird versucht, die Verbindung wiederherzustellen ...");
constexpr int silentCancelSlot = 7;
} // namespace

TfrmBasisDlg::TfrmBasisDlg(QWidget* parent) : QDialog(parent)
{
    // Dialog border without the system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, FormBackground());
    setPalette(p);
    setAutoFillBackground(true);
}

TfrmBasisDlg::~TfrmBasisDlg() = default;

QString TfrmBasisDlg::ClassName() const
{
    // metaObject() is virtual: inside a base class constructor it would still name the base, and
    // the settings would land under the wrong key.
    return QString::fromLatin1(metaObject()->className());
}

void TfrmBasisDlg::FormCreate()
{
    if (m_propStore.storageName().isEmpty())
        m_propStore.setStorageName(RegistryPath(ClassName()));
    RestoreSettings();
    FTipps = false;
}

void TfrmBasisDlg::StoreSettings()
{
    m_propStore.store();
    DataGrid::StoreLayouts(this, m_propStore.key());
}

void TfrmBasisDlg::RestoreSettings()
{
    m_propStore.restore();
    DataGrid::RestoreLayouts(this, m_propStore.key());
}

void TfrmBasisDlg::BeginSilentCancel()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FormsHost::current().StatusTextSet(silentCancelSlot, silentCancelText);
}

void TfrmBasisDlg::DiscardChanges() {}

void TfrmBasisDlg::EndSilentCancel()
{
    FormsHost::current().StatusTextReset(silentCancelSlot);
    FormsHost::current().SetDialog(FDialogWirdGezeigt, FDialogName);
    FResetDialog = true;
    QApplication::restoreOverrideCursor();
}

// A second call does nothing until the next show clears the flag. QDialog::done() is called by its
// qualified name, which bypasses overrides of done(), so FormClose() has to be called here;
// EndSilentCancel() has set FResetDialog by then, and FormClose() just stores the settings.
void TfrmBasisDlg::SilentCancel()
{
    if (FIsSilentCancel)
        return;
    FIsSilentCancel = true;
    BeginSilentCancel();
    DiscardChanges();
    EndSilentCancel();
    QDialog::done(QDialog::Rejected);
    FormClose();
}

void TfrmBasisDlg::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, such as after minimizing. Saving the host's
    // state again then would record this dialog as its own predecessor.
    if (!event->spontaneous()) {
        FIsSilentCancel = false;
        FormsHost& host = FormsHost::current();
        FDialogWirdGezeigt = host.DialogWirdGezeigt();
        FDialogName = host.DialogName();
        FResetDialog = false;
        host.SetDialog(true, objectName());
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TfrmBasisDlg::FormClose()
{
    if (!FResetDialog) {
        FormsHost::current().SetDialog(FDialogWirdGezeigt, FDialogName);
        FResetDialog = true;
    }
    StoreSettings();
}

void TfrmBasisDlg::done(int result)
{
    QDialog::done(result);
    FormClose();
}

bool TfrmBasisDlg::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !FTipps)
        ShowTips();
    return QDialog::event(e);
}

void TfrmBasisDlg::ShowTips()
{
    if (ShowTipsIfWanted(this, ClassName(), windowTitle(), m_tips))
        FTipps = true;
}
