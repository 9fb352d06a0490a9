#pragma once

class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QString;
class QWidget;

// Field helpers the panels of the participants window share.
namespace TeilnehmerFelder {
// The key code of a released key as the completion rules count it: the character typed.
int keyCode(const QKeyEvent* e);
// The text rules while typing: a capital first letter as soon as the first character is typed,
// the century of a two-digit year when the field is left (before its value is taken). The option
// is read each time, so it must live as long as the field.
void grossAnfangBeimTippen(QLineEdit* ed, const bool& option);
void jahrgangBeimVerlassen(QLineEdit* ed, const bool& option);
// A row of a form grid: the label, the editor and, when given, a widget after the editor.
QWidget* labelled(QGridLayout* grid, int row, const QString& label, QWidget* editor,
                  QWidget* extra = nullptr);
} // namespace TeilnehmerFelder
