#pragma once

#include "forms/FormsHost.h"

// The host of tools and tests that have no main window: transactions on the data module's
// connection while one exists, the data module's error messages, and nothing else: jobs go
// nowhere, the status line and window list are not kept, no options have tips boxes.
class NullFormsHost : public FormsHost {
public:
    std::unique_ptr<QuerySource> NewTransaction() override;
    void FBFehlerBehandlung(const DatabaseError& e, bool blEdit) override;
    void SendJob(int /*job*/, const QObject* /*sender*/) override {}
    void RegisterWindow(QObject* /*window*/, const QSet<int>& /*jobs*/, Refresh /*refresh*/) override {}
    void RegisterDialog(QObject* /*dialog*/, const QSet<int>& /*jobs*/, Refresh /*refresh*/) override {}
    void Unregister(QObject* /*target*/) override {}
    bool SendJobInArbeit() const override { return false; }
    void SetDatenSindNeu(bool /*value*/) override {}
    void StatusTextSet(int /*slot*/, const QString& /*text*/) override {}
    void StatusTextReset(int /*slot*/) override {}
    bool DialogWirdGezeigt() const override { return false; }
    QString DialogName() const override { return {}; }
    void SetDialog(bool /*shown*/, const QString& /*name*/) override {}
    void WindowListAdd(QWidget* /*window*/, const QString& /*caption*/) override {}
    void WindowListRemove(QWidget* /*window*/) override {}
    void ResetBtn() override {}
    void AttachDataWindow(TfrmBasisFensterData* /*window*/) override {}
    QWidget* ActiveMdiChild() const override { return nullptr; }
    std::optional<bool> TipsOption(const QString& /*className*/) const override { return std::nullopt; }
    void SetTipsOption(const QString& /*className*/, bool /*show*/) override {}
    void SetAltF4Enabled(bool /*enabled*/) override {}
};

// A null host installed for its lifetime, the previous host put back when it goes: for tests and
// tools that show a window without the program's main window.
class InstalledNullFormsHost : public NullFormsHost {
public:
    InstalledNullFormsHost() : m_previous(FormsHost::install(this)) {}
    ~InstalledNullFormsHost() override { FormsHost::install(m_previous); }
    InstalledNullFormsHost(const InstalledNullFormsHost&) = delete;
    InstalledNullFormsHost& operator=(const InstalledNullFormsHost&) = delete;

private:
    FormsHost* m_previous;
};
