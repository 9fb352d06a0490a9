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

    // What the status line shows; the window implements it. A calculation sets a text for every
    // row it computes, thousands in a second: the line keeps each, but shows and paints what it
    // holds at most every repaintIntervalMs (as often as an eye can follow), and pending events,
    // which keep the windows responsive during long work on the GUI thread and paint them, are
    // processed at most every pumpIntervalMs. What is not shown then is shown by later, which the
    // window runs once its event loop is free (flush()). A text of another slot and the fall-back
    // of a reset are shown at once. Without pump and repaint every change is shown at once.
    struct Display {
        std::function<void(const QString&)> showText;
        std::function<void(int position, int max)> showProgress;
        // Processes pending events (the line is painted with them).
        std::function<void()> pump;
        int pumpIntervalMs = 0;
        // Paints the line alone, at once.
        std::function<void()> repaint;
        int repaintIntervalMs = 0;
        // Asks for flush() once the event loop is free.
        std::function<void()> later;
        // Milliseconds of a steady clock; a monotonic one of its own when none is given.
        std::function<qint64()> now;
    };

    StatusSlots();
    explicit StatusSlots(Display display);

    void StatusTextSet(const QString& text, int prio);
    void StatusTextReset(int prio);
    void StatusProgressMax(int max, int prio, bool blMitNull);
    void StatusProgressPosition(int position, int prio);
    void StatusProgressStep(int prio);

    // Shows what the line holds and has not shown yet.
    void flush();

    int shownSlot() const { return m_shown; }
    QString text(int prio) const;
    int position(int prio) const;
    int maximum(int prio) const;

private:
    static bool valid(int prio) { return prio >= 0 && prio < SlotCount; }
    void showText(const QString& text);
    void showProgress(int prio);
    bool immediate() const;
    void syncText();
    void sync();
    // After a change: shown, painted or pumped when it is time to (mayPaint: a text changed),
    // else left for later.
    void changed(bool mayPaint);

    Display m_display;
    QString m_wantText;
    int m_wantPosition = 0, m_wantMax = 0;
    bool m_textDirty = false, m_progressDirty = false, m_flushPending = false;
    qint64 m_lastPump = 0, m_lastRepaint = 0;
    bool m_pumped = false, m_repainted = false;
    std::array<QString, SlotCount> FStatusTextPrio;
    std::array<int, SlotCount> FStatusProgressPosition{};
    std::array<int, SlotCount> FStatusProgressMax{};
    int m_shown = 0; // FStatusAktuellePrio
};
