/*
 * Unpacks a stored number into red, green and blue and fills a widget's background with it;
 * 0xFF8000 gives red 0, green 128, blue 255.
 */
#include "app/DialogFrame.h"

#include <QPalette>
#include <QWidget>

QColor DialogFrame::storedColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void DialogFrame::setBackground(QWidget& w, int storedColour)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Window, storedColor(storedColour));
    w.setPalette(p);
    w.setAutoFillBackground(true);
}
