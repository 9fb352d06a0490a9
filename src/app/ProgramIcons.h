#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The program's own icons, drawn so they look the same on every machine.
namespace ProgramIcons {
// A flat rounded tile with a short glyph, 16 and 32 pixels.
QIcon tileIcon(const QString& glyph, const QColor& colour);
// The program icon: a blue tile with the program's initial, in any size.
QPixmap programIcon(int size);
} // namespace ProgramIcons
