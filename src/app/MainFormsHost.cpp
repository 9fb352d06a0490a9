/*
 * Forwards what the base windows and dialogs ask of their host to the main window, the data
 * module, the change jobs, the options and the hot key. The objects given to the constructor are
 * held by reference and must outlive this one. The only state kept here is whether a dialog is
 * shown and under which name, set together by SetDialog. Nothing is caught on the way, so an
 * exception from a called object reaches the window that asked.
 */
#include "app/MainFormsHost.h"

#include "app/Optionen.h"
#include "app/TfrmMain.h"
#include "data/ChangeJobs.h"
#include "data/DataMod.h"
#include "data/DbErrorHandler.h"
#include "forms/AltF4HotKey.h"
#include "forms/FbQuerySource.h"

#include <QMdiArea>
#include <QMdiSubWindow>

MainFormsHost::MainFormsHost(TfrmMain& main, AltF4HotKey& hotKey, ChangeJobs& changeJobs, TDataMod& dataMod)
    : m_main(main), m_hotKey(hotKey), m_changeJobs(changeJobs), m_dataMod(dataMod)
{
}

// Each call makes a new object on the data module's one connection, and the caller owns it.
std::unique_ptr<QuerySource> MainFormsHost::NewTransaction()
{
    return std::make_unique<FbQuerySource>(m_dataMod.FBConnection);
}

void MainFormsHost::FBFehlerBehandlung(const DatabaseError& e, bool blEdit)
{
    DbErrorHandler::FBFehlerBehandlung(e, blEdit);
}

void MainFormsHost::SendJob(int job, const QObject* sender)
{
    m_changeJobs.SendJob(job, sender);
}

void MainFormsHost::RegisterWindow(QObject* window, const QSet<int>& jobs, Refresh refresh)
{
    m_changeJobs.Registry().RegisterWindow(window, jobs, std::move(refresh));
}

void MainFormsHost::RegisterDialog(QObject* dialog, const QSet<int>& jobs, Refresh refresh)
{
    m_changeJobs.Registry().RegisterDialog(dialog, jobs, std::move(refresh));
}

void MainFormsHost::Unregister(QObject* target)
{
    m_changeJobs.Registry().Unregister(target);
}

void MainFormsHost::SetDatenSindNeu(bool value)
{
    m_main.setDatenSindNeu(value);
}

// The slot comes first here but last in the main window's call.
void MainFormsHost::StatusTextSet(int slot, const QString& text)
{
    m_main.StatusTextSet(text, slot);
}

void MainFormsHost::StatusTextReset(int slot)
{
    m_main.StatusTextReset(slot);
}

void MainFormsHost::SetDialog(bool shown, const QString& name)
{
    m_dialogShown = shown;
    m_dialogName = name;
}

// The main window's window list reads the working windows from its MDI area each time it is
// opened, with their current captions; there is no list of its own to keep.
void MainFormsHost::WindowListAdd(QWidget* /*window*/, const QString& /*caption*/) {}
void MainFormsHost::WindowListRemove(QWidget* /*window*/) {}

void MainFormsHost::ResetBtn()
{
    m_main.ResetBtn();
}

void MainFormsHost::AttachDataWindow(TfrmBasisFensterData* window)
{
    m_main.AttachDataWindow(window);
}

bool MainFormsHost::SendJobInArbeit() const
{
    return m_changeJobs.SendJobInArbeit();
}

// The MDI area knows frames, while callers want the window inside, so the frame is unwrapped. Null
// when no frame is active.
QWidget* MainFormsHost::ActiveMdiChild() const
{
    QMdiSubWindow* w = m_main.mdiArea()->activeSubWindow();
    return w ? w->widget() : nullptr;
}

// The table is searched first because checked() also answers false for an unknown name, which
// would look like "tips switched off". "TfrmPruefungen" gives "chbTippsTfrmPruefungen", which is
// in the table, so its state is returned; a class without a box gives nullopt.
std::optional<bool> MainFormsHost::TipsOption(const QString& className) const
{
    const QString box = QStringLiteral("chbTipps") + className;
    for (const OptionCheckBox& b : Optionen::checkBoxes())
        if (box == QLatin1String(b.name))
            return Optionen::current().checked(box);
    return std::nullopt;
}

// A class without a tips box changes nothing, as setChecked drops unknown names. The whole set of
// options is then stored at once, so the choice does not wait for the options dialog.
void MainFormsHost::SetTipsOption(const QString& className, bool show)
{
    Optionen::current().setChecked(QStringLiteral("chbTipps") + className, show);
    Optionen::current().store();
}

void MainFormsHost::SetAltF4Enabled(bool enabled)
{
    m_hotKey.setEnabled(enabled);
}
