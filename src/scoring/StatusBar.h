#pragma once

#include <QString>

// The main window's status bar as long work on the GUI thread sees it: eight priority slots of text
// and progress. The main window implements it (setting a text lets it process pending messages, so
// the windows stay responsive); logic below the windows only calls it. NoStatusBar does nothing.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual void StatusTextSet(const QString& text, int prio) = 0;
    virtual void StatusTextReset(int prio) = 0;
    virtual void StatusProgressMax(int max, int prio) = 0;
    virtual void StatusProgressPosition(int position, int prio) = 0;
    virtual void StatusProgressStep(int prio) = 0;
};

class NoStatusBar : public StatusBar {
public:
    void StatusTextSet(const QString&, int) override {}
    void StatusTextReset(int) override {}
    void StatusProgressMax(int, int) override {}
    void StatusProgressPosition(int, int) override {}
    void StatusProgressStep(int) override {}
};

// Resets a slot's text and progress when a piece of work ends, however it ends; does nothing for
// silent work.
class StatusSlotScope {
public:
    StatusSlotScope(StatusBar& bar, int prio, bool silent) : m_bar(bar), m_prio(prio), m_silent(silent) {}
    ~StatusSlotScope()
    {
        if (m_silent)
            return;
        m_bar.StatusTextReset(m_prio);
        m_bar.StatusProgressMax(0, m_prio);
    }
    StatusSlotScope(const StatusSlotScope&) = delete;
    StatusSlotScope& operator=(const StatusSlotScope&) = delete;

private:
    StatusBar& m_bar;
    int m_prio;
    bool m_silent;
};
