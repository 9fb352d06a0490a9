/*
 * Takes a working window through creation, activation and closing. FormCreate() loads the settings
 * and enters the window in the host's list; closeEvent() asks the virtual FormClose() whether the
 * window may go, and the destructor takes the entry out again. The property store's key also holds
 * the grid layouts and the number of the last layout reset.
 */
#include "forms/TfrmBasisFenster.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/DataGrid.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"

#include <QCloseEvent>

TfrmBasisFenster::TfrmBasisFenster(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
}

TfrmBasisFenster::~TfrmBasisFenster()
{
    FormsHost::current().WindowListRemove(this);
    // The commands let go of this window, unless the window that became active when this one
    // closed has taken them on already.
    const QWidget* active = FormsHost::current().ActiveMdiChild();
    if (!active || active == this)
        FormsHost::current().ResetBtn();
}

QString TfrmBasisFenster::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TfrmBasisFenster::FormCreate()
{
    m_propStore.setStorageName(RegistryPath(ClassName()));
    EinstellungenLaden();
    FTipps = false;
    FBinAmSchliessen = false;
    FormsHost::current().WindowListAdd(this, windowTitle());
}

bool TfrmBasisFenster::ResetSettingsFaellig()
{
    // Due when no reset was recorded or an older one was: with FResetSettingsVersion 3, a stored 2
    // is due and a stored 3 is not. The current version is written at once, so a second call
    // answers false. The caller rules out version 0, which would be due each time.
    const int applied = SettingsStore::readInt(m_propStore.key(), QString::fromLatin1(ResetSettingsValue), 0);
    const bool due = applied == 0 || applied < FResetSettingsVersion;
    SettingsStore::writeString(m_propStore.key(), QString::fromLatin1(ResetSettingsValue),
                               QString::number(FResetSettingsVersion));
    return due;
}

void TfrmBasisFenster::EinstellungenLaden()
{
    m_propStore.restore();
    if (FResetSettingsVersion > 0 && ResetSettingsFaellig())
        return; // the grids keep the layout of the window's design
    DataGrid::RestoreLayouts(this, m_propStore.key());
}

void TfrmBasisFenster::EinstellungenSpeichern()
{
    m_propStore.store();
    DataGrid::StoreLayouts(this, m_propStore.key());
}

void TfrmBasisFenster::FormActivate()
{
    FormsHost::current().ResetBtn();
    if (!FTipps && ShowTipsIfWanted(this, ClassName(), windowTitle(), m_tips))
        FTipps = true;
}

bool TfrmBasisFenster::event(QEvent* e)
{
    // A window shown on its own (not inside the main window's MDI area) activates itself.
    if (e->type() == QEvent::WindowActivate && isWindow())
        FormActivate();
    return QWidget::event(e);
}

bool TfrmBasisFenster::FormClose()
{
    EinstellungenSpeichern();
    return true;
}

void TfrmBasisFenster::closeEvent(QCloseEvent* event)
{
    // FormClose() is already running or has succeeded, so a repeated close event must not save
    // again. A refused close clears the flag, and the next attempt runs FormClose() afresh.
    if (FBinAmSchliessen) {
        event->accept();
        return;
    }
    FBinAmSchliessen = true;
    if (!FormClose()) {
        FBinAmSchliessen = false;
        event->ignore();
        return;
    }
    event->accept();
}
