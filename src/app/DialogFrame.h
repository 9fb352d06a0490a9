#pragma once

#include <QColor>

class QWidget;

// Background colours of the windows that are not built on the base dialogs (splash, about, print
// position, hand-over), given as stored colour values.
namespace DialogFrame {
// A stored colour value (red in the low byte) as a colour.
QColor storedColor(int value);
void setBackground(QWidget& w, int storedColour);
} // namespace DialogFrame
