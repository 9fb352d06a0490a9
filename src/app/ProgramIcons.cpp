#include "ProgramIcons.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap tile(const QString& glyph, const QColor& colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(110));
    QPainterPath path;
    const qreal r = size / 6.0;
    path.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), r, r);
    p.fillPath(path, g);
    p.setPen(colour.darker(140));
    p.drawPath(path);
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPixelSize(glyph.size() > 1 ? size * 2 / 5 : size * 3 / 5);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    p.end();
    return pm;
}
} // namespace

QIcon ProgramIcons::tileIcon(const QString& glyph, const QColor& colour)
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(tile(glyph, colour, size));
    return icon;
}

QPixmap ProgramIcons::programIcon(int size)
{
    return tile(QStringLiteral("N"), QColor(0x1f, 0x5a, 0xa8), size);
}
