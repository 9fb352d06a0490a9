#pragma once

#include "forms/FormsHost.h"

class AltF4HotKey;
class ChangeJobs;
class TDataMod;
class TfrmMain;

// The main program's side of the base windows and dialogs: transactions on the data module's
// connection, its error messages, the change jobs with their refresh registry, the main
// window's state, status line and commands, the options' tips boxes and the Alt+F4 hot key.
class MainFormsHost : public FormsHost {
public:
    MainFormsHost(TfrmMain& main, AltF4HotKey& hotKey, ChangeJobs& changeJobs, TDataMod& dataMod);

    std::unique_ptr<QuerySource> NewTransaction() override;
    void FBFehlerBehandlung(const DatabaseError& e, bool blEdit) override;
    void SendJob(int job, const QObject* sender) override;
    void RegisterWindow(QObject* window, const QSet<int>& jobs, Refresh refresh) override;
    void RegisterDialog(QObject* dialog, const QSet<int>& jobs, Refresh refresh) override;
    void Unregister(QObject* target) override;
    bool SendJobInArbeit() const override;
    void SetDatenSindNeu(bool value) override;
    void StatusTextSet(int slot, const QString& text) override;
    void StatusTextReset(int slot) override;
    bool DialogWirdGezeigt() const override { return m_dialogShown; }
    QString DialogName() const override { return m_dialogName; }
    void SetDialog(bool shown, const QString& name) override;
    void WindowListAdd(QWidget* window, const QString& caption) override;
    void WindowListRemove(QWidget* window) override;
    void ResetBtn() override;
    void AttachDataWindow(TfrmBasisFensterData* window) override;
    QWidget* ActiveMdiChild() const override;
    std::optional<bool> TipsOption(const QString& className) const override;
    void SetTipsOption(const QString& className, bool show) override;
    void SetAltF4Enabled(bool enabled) override;

private:
    TfrmMain& m_main;
    AltF4HotKey& m_hotKey;
    ChangeJobs& m_changeJobs;
    TDataMod& m_dataMod;
    bool m_dialogShown = false;
    QString m_dialogName;
};
