/*
 * Disables a window's commands during long work and restores them afterwards, using a depth
 * counter for nesting and a tag on each action to remember which were already disabled.
 */
#include "app/BusyBracket.h"

#include <QAction>

namespace {
const char* const tagProperty = "nuvikTag";
}

BusyBracket::BusyBracket(std::function<QList<QAction*>()> items, std::function<void()> pump,
                         std::function<void()> afterEnable)
    : m_items(std::move(items)), m_pump(std::move(pump)), m_afterEnable(std::move(afterEnable))
{
}

int BusyBracket::tag(const QAction* action)
{
    return action->property(tagProperty).toInt();
}

void BusyBracket::setTag(QAction* action, int tag)
{
    action->setProperty(tagProperty, tag);
}

void BusyBracket::DisableDateiItems()
{
    if (m_depth++ > 0)
        return;
    for (QAction* a : m_items()) {
        if (a->isEnabled())
            a->setEnabled(false);
        else
            setTag(a, 1);
    }
    // Pumped only after disabling, so pending events meet locked commands.
    if (m_pump)
        m_pump();
}

void BusyBracket::EnableDateiItems()
{
    // An unmatched call at depth 0 does nothing; from 2 the depth drops to 1 and returns, from 1
    // to 0 it restores.
    if (m_depth == 0 || --m_depth > 0)
        return;
    for (QAction* a : m_items()) {
        if (tag(a) != 1)
            a->setEnabled(true);
        setTag(a, 0);
    }
    if (m_afterEnable)
        m_afterEnable();
}
