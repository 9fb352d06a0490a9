/*
 * Emits Due once, when the full delay has run since the last Restart and no Stop came between.
 */
#include "data/RefreshTimer.h"

RefreshTimer::RefreshTimer(QObject* parent, int delayMs) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &RefreshTimer::Due);
}

void RefreshTimer::Restart()
{
    m_timer.start();
}

void RefreshTimer::Stop()
{
    m_timer.stop();
}
