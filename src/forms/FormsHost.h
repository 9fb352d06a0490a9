#pragma once

#include "forms/QuerySource.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;
class TfrmBasisFensterData;

// What the base windows and dialogs need of the main window and the data module. Every
// operation is required: the main program implements all of them (MainFormsHost), so a join
// that is forgotten there does not compile. Tools and tests that have no main window install
// a NullFormsHost, or a host of their own derived from it.
class FormsHost {
public:
    using Refresh = std::function<void(int job)>;

    virtual ~FormsHost() = default;

    // The installed host; throws std::logic_error while none is installed.
    static FormsHost& current();
    // Installs host (not owned); nullptr leaves none. Returns the previous one.
    static FormsHost* install(FormsHost* host);

    // A new transaction of its own on the data module's connection (read committed, record
    // versions, no wait), for a window or data dialog. Not started yet.
    virtual std::unique_ptr<QuerySource> NewTransaction() = 0;

    // The data module's error handler: one error box with the system's message (the lock
    // message, the reference message or the general one).
    virtual void FBFehlerBehandlung(const DatabaseError& e, bool blEdit) = 0;
    // Announces a committed change (the job number) to the other windows and the stations.
    // sender is skipped by the refresh; none: every window concerned refreshes.
    virtual void SendJob(int job, const QObject* sender) = 0;
    // A working window follows the change jobs in jobs (refresh runs for each one that does not
    // come from the window itself); the registration ends when the window is destroyed.
    virtual void RegisterWindow(QObject* window, const QSet<int>& jobs, Refresh refresh) = 0;
    // The same for a dialog; dialogs are told after the working windows.
    virtual void RegisterDialog(QObject* dialog, const QSet<int>& jobs, Refresh refresh) = 0;
    // Ends the registrations of target (a window that is being taken down).
    virtual void Unregister(QObject* target) = 0;
    // True while a change job is being handed to the windows it concerns.
    virtual bool SendJobInArbeit() const = 0;

    // The main window.
    virtual void SetDatenSindNeu(bool value) = 0;
    virtual void StatusTextSet(int slot, const QString& text) = 0;
    virtual void StatusTextReset(int slot) = 0;
    virtual bool DialogWirdGezeigt() const = 0;
    virtual QString DialogName() const = 0;
    virtual void SetDialog(bool shown, const QString& name) = 0;
    virtual void WindowListAdd(QWidget* window, const QString& caption) = 0;
    virtual void WindowListRemove(QWidget* window) = 0;
    // Resets the print, preview, designer, export and table commands to "no window".
    virtual void ResetBtn() = 0;
    // The active data window offers its print, preview, designer and export commands.
    virtual void AttachDataWindow(TfrmBasisFensterData* window) = 0;
    virtual QWidget* ActiveMdiChild() const = 0;

    // The options dialog's tips check box "chbTipps" + className: none when it has no such box.
    virtual std::optional<bool> TipsOption(const QString& className) const = 0;
    virtual void SetTipsOption(const QString& className, bool show) = 0;

    // The data module's Alt+F4 hot key, switched off around modal dialogs and reports.
    virtual void SetAltF4Enabled(bool enabled) = 0;
};
