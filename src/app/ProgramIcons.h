#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The program's icons: the commands' pictures come from the Tango icon theme staged with the
// program ("icons/Tango" in the program folder); the program icon and the stand-ins of a build
// that was not staged are drawn, so they look the same on every machine.
namespace ProgramIcons {
// The theme's picture of that name in 16, 22 and 32 pixels; a null icon when the staged theme
// has none.
QIcon themeIcon(const QString& name);
// The theme icon of a ribbon command (by its name, e.g. "miSpeichern"); empty for a command
// without a picture of its own.
QString commandIconName(const QString& command);
// A flat rounded tile with a short glyph, 16 and 32 pixels.
QIcon tileIcon(const QString& glyph, const QColor& colour);
// The program icon: a blue tile with the program's initial, in any size.
QPixmap programIcon(int size);
} // namespace ProgramIcons
