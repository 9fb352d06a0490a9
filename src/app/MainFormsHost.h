#pragma once

#include "FormsHost.h"

#include <functional>

class AltF4HotKey;
class TfrmMain;

// The main program's side of the base windows and dialogs: the main window's state, status line
// and window list, the options' tips boxes, the change jobs and the Alt+F4 hot key.
class MainFormsHost : public FormsHost {
public:
    MainFormsHost(TfrmMain& main, AltF4HotKey& hotKey, std::function<void(int, const QObject*)> sendJob);

    void SendJob(int job, const QObject* sender) override;
    void SetDatenSindNeu(bool value) override;
    void StatusTextSet(int slot, const QString& text) override;
    void StatusTextReset(int slot) override;
    bool DialogWirdGezeigt() const override { return m_dialogShown; }
    QString DialogName() const override { return m_dialogName; }
    void SetDialog(bool shown, const QString& name) override;
    void ResetBtn() override;
    QWidget* ActiveMdiChild() const override;
    std::optional<bool> TipsOption(const QString& className) const override;
    void SetTipsOption(const QString& className, bool show) override;
    void SetAltF4Enabled(bool enabled) override;

private:
    TfrmMain& m_main;
    AltF4HotKey& m_hotKey;
    std::function<void(int, const QObject*)> m_sendJob;
    bool m_dialogShown = false;
    QString m_dialogName;
};
