#include "windows/administration/MarkierteTabBar.h"

#include <QEvent>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace {
const QColor kMarkiert(0xFF, 0x80, 0x00);
}

MarkierteTabBar::MarkierteTabBar(QWidget* parent) : QTabBar(parent) {}

int MarkierteTabBar::addTabMitId(const QString& text, int id)
{
    const int index = addTab(text);
    setTabData(index, id);
    return index;
}

int MarkierteTabBar::idAt(int index) const
{
    return index < 0 || index >= count() ? 0 : tabData(index).toInt();
}

int MarkierteTabBar::indexOfId(int id) const
{
    for (int i = 0; i < count(); ++i) {
        if (tabData(i).toInt() == id)
            return i;
    }
    return -1;
}

void MarkierteTabBar::removeAllTabs()
{
    clearMarkierungen();
    while (count() > 0)
        removeTab(count() - 1);
}

void MarkierteTabBar::setMarkiert(int index, bool markiert)
{
    if (index < 0 || index >= count() || markiert == isMarkiert(index))
        return;
    if (markiert)
        m_markiert.insert(index);
    else
        m_markiert.remove(index);
    // Only this tab is painted again: the list's row steps change the marks of a few of many
    // tabs (the text colour of the tab bar itself would paint the whole bar).
    update(tabRect(index));
}

void MarkierteTabBar::setMarkierungen(const QSet<int>& indexe)
{
    // Only the tabs that change: the bar is painted again only when one does.
    const QSet<int> alt = m_markiert;
    for (int index : alt) {
        if (!indexe.contains(index))
            setMarkiert(index, false);
    }
    for (int index : indexe)
        setMarkiert(index, true);
}

void MarkierteTabBar::clearMarkierungen()
{
    const QSet<int> alt = m_markiert;
    for (int index : alt)
        setMarkiert(index, false);
}

QSize MarkierteTabBar::tabSizeHint(int index) const
{
    if (!tabIcon(index).isNull() || tabButton(index, LeftSide) || tabButton(index, RightSide))
        return groesseMessen(index);
    if (shape() != m_groessenForm) {
        m_groessen.clear();
        m_groessenForm = shape();
    }
    const QString text = tabText(index);
    if (const auto it = m_groessen.constFind(text); it != m_groessen.constEnd())
        return *it;
    const QSize size = groesseMessen(index);
    m_groessen.insert(text, size);
    return size;
}

void MarkierteTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_groessen.clear();
    QTabBar::changeEvent(event);
}

QSize MarkierteTabBar::groesseMessen(int index) const
{
    // Room for the bold text, so a tab does not change its size when it is marked.
    QSize size = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setBold(true);
    const int extra = QFontMetrics(bold).horizontalAdvance(tabText(index)) -
                      fontMetrics().horizontalAdvance(tabText(index));
    const bool vertical = shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest ||
                          shape() == TriangularEast;
    if (vertical)
        size.rheight() += extra;
    else
        size.rwidth() += extra;
    return size;
}

void MarkierteTabBar::paintEvent(QPaintEvent* event)
{
    if (m_markiert.isEmpty()) {
        QTabBar::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    const int current = currentIndex();
    auto draw = [&](int i) {
        // Only the tabs to paint: a bar of many competitions shows a few of them, a row step
        // changes fewer, and making a tab's style option takes longer than drawing it. The
        // selected tab reaches over its neighbours and is drawn whenever one of them is.
        if (i != current && !event->region().intersects(tabRect(i)))
            return;
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const bool markiert = isMarkiert(i);
        if (markiert)
            opt.palette.setColor(foregroundRole(), kMarkiert);
        QFont f = font();
        f.setBold(markiert);
        p.setFont(f);
        p.drawControl(QStyle::CE_TabBarTab, opt);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != current)
            draw(i);
    }
    // The selected tab last, over its neighbours.
    if (current >= 0)
        draw(current);
}
