#pragma once

#include <QString>

#include <array>
#include <functional>

// The status line's eight priority slots. Each slot keeps a text, a progress position and a
// maximum; the line shows the slot with the highest priority that was set last, and resetting it
// falls back to the nearest lower slot that still has a text.
class StatusSlots {
public:
    static constexpr int SlotCount = 8;

    // What the status line shows; the window implements it. pump processes pending events so the
    // line repaints during long work on the GUI thread.
    struct Display {
        std::function<void(const QString&)> showText;
        std::function<void(int position, int max)> showProgress;
        std::function<void()> pump;
    };

    explicit StatusSlots(Display display = {});

    void StatusTextSet(const QString& text, int prio);
    void StatusTextReset(int prio);
    void StatusProgressMax(int max, int prio, bool blMitNull);
    void StatusProgressPosition(int position, int prio);
    void StatusProgressStep(int prio);

    int shownSlot() const { return m_shown; }
    QString text(int prio) const;
    int position(int prio) const;
    int maximum(int prio) const;

private:
    static bool valid(int prio) { return prio >= 0 && prio < SlotCount; }
    void showText(const QString& text);
    void showProgress(int prio);
    void pump();

    Display m_display;
    std::array<QString, SlotCount> FStatusTextPrio;
    std::array<int, SlotCount> FStatusProgressPosition{};
    std::array<int, SlotCount> FStatusProgressMax{};
    int m_shown = 0; // FStatusAktuellePrio
};
