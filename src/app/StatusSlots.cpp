/*
 * Keeps the texts and progress of the slots and decides when the status line shows them. The
 * setters store into a slot, showText() and showProgress() note what the line should show and mark
 * it dirty, and sync() hands it to the display and clears the marks. changed() ends each accepted
 * call: it pumps, repaints or asks for a later flush(), depending on the time since the last
 * paint.
 */
#include "app/StatusSlots.h"

#include <QElapsedTimer>

#include <memory>

StatusSlots::StatusSlots() : StatusSlots(Display{}) {}

StatusSlots::StatusSlots(Display display) : m_display(std::move(display))
{
    if (!m_display.now) {
        // Shared because std::function needs a copyable target; all copies of the function read
        // the same clock, which lives as long as they do.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        m_display.now = [clock] { return clock->elapsed(); };
    }
}

QString StatusSlots::text(int prio) const
{
    return valid(prio) ? FStatusTextPrio[prio] : QString();
}

int StatusSlots::position(int prio) const
{
    return valid(prio) ? FStatusProgressPosition[prio] : 0;
}

int StatusSlots::maximum(int prio) const
{
    return valid(prio) ? FStatusProgressMax[prio] : 0;
}

void StatusSlots::showText(const QString& text)
{
    m_wantText = text;
    m_textDirty = true;
}

void StatusSlots::showProgress(int prio)
{
    m_wantPosition = FStatusProgressPosition[prio];
    m_wantMax = FStatusProgressMax[prio];
    m_progressDirty = true;
}

bool StatusSlots::immediate() const
{
    return !m_display.pump && !m_display.repaint;
}

void StatusSlots::syncText()
{
    if (m_textDirty) {
        // Cleared before the callback, so a text set from within it is marked dirty again and not
        // lost.
        m_textDirty = false;
        if (m_display.showText)
            m_display.showText(m_wantText);
    }
}

void StatusSlots::sync()
{
    syncText();
    if (m_progressDirty) {
        m_progressDirty = false;
        if (m_display.showProgress)
            m_display.showProgress(m_wantPosition, m_wantMax);
    }
}

void StatusSlots::flush()
{
    // Cleared first, so that a change made during sync() can ask for another flush.
    m_flushPending = false;
    sync();
}

void StatusSlots::changed(bool mayPaint)
{
    if (immediate()) {
        sync();
        if (mayPaint && m_display.pump)
            m_display.pump();
        return;
    }
    const qint64 now = m_display.now();
    // With pumpIntervalMs 200 and a pump at 1000, a text at 1150 does not pump and one at 1200
    // does. The first text pumps at once because m_pumped is still false.
    if (mayPaint && m_display.pump && (!m_pumped || now - m_lastPump >= m_display.pumpIntervalMs)) {
        // Times and flags are set before pumping because the processed events may set a text and
        // come back here; that inner call then finds the interval just begun. A pump also counts
        // as a repaint.
        m_pumped = m_repainted = true;
        m_lastPump = m_lastRepaint = now;
        sync();
        m_display.pump();
        return;
    }
    if (mayPaint && m_display.repaint &&
        (!m_repainted || now - m_lastRepaint >= m_display.repaintIntervalMs)) {
        m_repainted = true;
        m_lastRepaint = now;
        sync();
        m_display.repaint();
        return;
    }
    // What is not shown now is shown once the event loop is free again.
    if ((m_textDirty || m_progressDirty) && !m_flushPending && m_display.later) {
        // One request covers all changes until flush() runs, however many rows follow.
        m_flushPending = true;
        m_display.later();
    }
}

void StatusSlots::StatusTextSet(const QString& text, int prio)
{
    if (!valid(prio))
        return;
    FStatusTextPrio[prio] = text;
    // A text for a lower slot is only stored; it appears when the slots above it are reset.
    if (prio >= m_shown) {
        const bool otherSlot = prio != m_shown;
        showText(text);
        m_shown = prio;
        // A text of another slot is taken at once; texts that follow each other in one slot, a
        // calculation's rows, wait for the next paint.
        if (otherSlot)
            syncText();
    }
    changed(true);
}

void StatusSlots::StatusTextReset(int prio)
{
    if (!valid(prio))
        return;
    FStatusTextPrio[prio].clear();
    FStatusProgressPosition[prio] = 0;
    FStatusProgressMax[prio] = 0;
    if (prio == m_shown) {
        // The last text of a piece of work reaches the line before the line falls back, at once.
        syncText();
        // With texts in slots 0, 2 and 5, resetting 5 passes the empty 4 and 3 and stops at 2.
        // Slot 0 is taken even when empty, and resetting slot 0 itself gives -1, which is raised
        // to 0 below.
        int next = prio - 1;
        while (next > 0 && FStatusTextPrio[next].isEmpty())
            --next;
        m_shown = std::max(next, 0);
        showText(FStatusTextPrio[m_shown]);
        showProgress(m_shown);
        syncText();
    }
    changed(true);
}

void StatusSlots::StatusProgressMax(int max, int prio, bool blMitNull)
{
    if (!valid(prio))
        return;
    FStatusProgressMax[prio] = max;
    if (prio >= m_shown)
        showProgress(prio);
    // Setting the position already ends in changed(), so only the other branch calls it.
    if (blMitNull)
        StatusProgressPosition(0, prio);
    else
        changed(false);
}

void StatusSlots::StatusProgressPosition(int position, int prio)
{
    if (!valid(prio))
        return;
    FStatusProgressPosition[prio] = position;
    if (prio >= m_shown)
        showProgress(prio);
    // Progress alone neither pumps nor repaints; unless immediate() holds, it waits for the next
    // painted text or for flush().
    changed(false);
}

void StatusSlots::StatusProgressStep(int prio)
{
    if (valid(prio))
        StatusProgressPosition(FStatusProgressPosition[prio] + 1, prio);
}
