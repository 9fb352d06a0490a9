#include "StatusSlots.h"

StatusSlots::StatusSlots(Display display) : m_display(std::move(display)) {}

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
    if (m_display.showText)
        m_display.showText(text);
}

void StatusSlots::showProgress(int prio)
{
    if (m_display.showProgress)
        m_display.showProgress(FStatusProgressPosition[prio], FStatusProgressMax[prio]);
}

void StatusSlots::pump()
{
    if (m_display.pump)
        m_display.pump();
}

void StatusSlots::StatusTextSet(const QString& text, int prio)
{
    if (!valid(prio))
        return;
    FStatusTextPrio[prio] = text;
    if (prio >= m_shown) {
        showText(text);
        m_shown = prio;
    }
    pump();
}

void StatusSlots::StatusTextReset(int prio)
{
    if (!valid(prio))
        return;
    FStatusTextPrio[prio].clear();
    FStatusProgressPosition[prio] = 0;
    FStatusProgressMax[prio] = 0;
    if (prio == m_shown) {
        int next = prio - 1;
        while (next > 0 && FStatusTextPrio[next].isEmpty())
            --next;
        m_shown = std::max(next, 0);
        showText(FStatusTextPrio[m_shown]);
        showProgress(m_shown);
    }
    pump();
}

void StatusSlots::StatusProgressMax(int max, int prio, bool blMitNull)
{
    if (!valid(prio))
        return;
    FStatusProgressMax[prio] = max;
    if (prio >= m_shown)
        showProgress(prio);
    if (blMitNull)
        StatusProgressPosition(0, prio);
}

void StatusSlots::StatusProgressPosition(int position, int prio)
{
    if (!valid(prio))
        return;
    FStatusProgressPosition[prio] = position;
    if (prio >= m_shown)
        showProgress(prio);
}

void StatusSlots::StatusProgressStep(int prio)
{
    if (valid(prio))
        StatusProgressPosition(FStatusProgressPosition[prio] + 1, prio);
}
