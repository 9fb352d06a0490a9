#pragma once

#include "QuerySource.h"

#include <QString>

#include <memory>
#include <optional>

class QObject;
class QWidget;
class TfrmBasisFensterData;

// What the base windows and dialogs need of the main window and the data module. The main
// program installs its implementation at start; without one (tools, tests) a default that
// does nothing and answers neutrally is in place, and tests install their own.
class FormsHost {
public:
    virtual ~FormsHost() = default;

    static FormsHost& current();
    // Installs host (not owned); nullptr restores the default. Returns the previous one.
    static FormsHost* install(FormsHost* host);

    // A new transaction of its own on the data module's connection (read committed, record
    // versions, no wait), for a window or data dialog. Not started yet.
    // The default: one on the data module's connection while the data module exists.
    virtual std::unique_ptr<QuerySource> NewTransaction();

    // The data module's error handler: one error box with the system's message (the lock
    // message, the reference message or the general one).
    virtual void FBFehlerBehandlung(const DatabaseError& e, bool blEdit);
    // Announces a committed change (the job number) to the other windows and the stations.
    virtual void SendJob(int /*job*/, const QObject* /*sender*/) {}

    // The main window.
    virtual void SetDatenSindNeu(bool /*value*/) {}
    virtual void StatusTextSet(int /*slot*/, const QString& /*text*/) {}
    virtual void StatusTextReset(int /*slot*/) {}
    virtual bool DialogWirdGezeigt() const { return false; }
    virtual QString DialogName() const { return {}; }
    virtual void SetDialog(bool /*shown*/, const QString& /*name*/) {}
    virtual void WindowListAdd(QWidget* /*window*/, const QString& /*caption*/) {}
    virtual void WindowListRemove(QWidget* /*window*/) {}
    // Resets the print, preview, designer, export and table commands to "no window".
    virtual void ResetBtn() {}
    // The active data window offers its print, preview, designer and export commands.
    virtual void AttachDataWindow(TfrmBasisFensterData* /*window*/) {}
    virtual QWidget* ActiveMdiChild() const { return nullptr; }

    // The options dialog's tips check box "chbTipps" + className: none when it has no such box.
    virtual std::optional<bool> TipsOption(const QString& /*className*/) const { return std::nullopt; }
    virtual void SetTipsOption(const QString& /*className*/, bool /*show*/) {}

    // The data module's Alt+F4 hot key, switched off around modal dialogs and reports.
    virtual void SetAltF4Enabled(bool /*enabled*/) {}
};
