#pragma once

#include <QColor>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The look the program's dialogs share: background colour, dialog border, centred, and the
// buttons "&OK" and "&Abbruch".
namespace DialogFrame {
// A stored colour value (red in the low byte) as a colour.
QColor storedColor(int value);
void setBackground(QWidget& w, int storedColour);
// The button row: "&OK" (default, accepts) and "&Abbruch" (Esc, rejects).
QHBoxLayout* okAbbruch(QDialog& dialog, QPushButton** ok = nullptr, QPushButton** abbruch = nullptr);
} // namespace DialogFrame
