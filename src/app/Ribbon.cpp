/*
 * Builds a tabbed command bar in which each tab has a scrollable page, and each page holds a row
 * of captioned groups of action buttons. Tab bar, page stack and the list of page widgets share
 * one index, so pages are added to all three in step and looked up by tab title. A page change or
 * a resize leads to fitPage(), which folds groups into drop-down buttons until the current page
 * fits the width. The minimized state and the quick access bar can be written to the settings and
 * read back under a key given by the caller.
 */
#include "app/Ribbon.h"

#include "common/SettingsStore.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The "Blue" colour scheme.
const char* const ribbonStyle = R"(
Ribbon { background: #dfe9f5; }
Ribbon QStackedWidget { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7fbff, stop:1 #dbe6f4);
                        border: 1px solid #8db2e3; border-radius: 3px; }
Ribbon QTabBar::tab { background: transparent; color: #15428b; padding: 4px 14px; margin-right: 2px;
                      border: 1px solid transparent; border-bottom: none; }
Ribbon QTabBar::tab:selected { background: #f7fbff; border: 1px solid #8db2e3; border-bottom: none;
                               border-top-left-radius: 3px; border-top-right-radius: 3px; }
Ribbon QTabBar::tab:hover:!selected { background: #eef4fb; }
Ribbon QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 1px 2px; color: #1e395b; }
Ribbon QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff7d8, stop:1 #ffd86b);
                           border: 1px solid #dbce99; }
Ribbon QToolButton:pressed, Ribbon QToolButton:checked {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdd99d, stop:1 #fbb455); border: 1px solid #c2a36b; }
Ribbon QToolButton:disabled { color: #8d9bab; }
Ribbon QToolButton#appButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a87d4, stop:1 #1f5aa8);
                               color: white; font-weight: bold; padding: 3px 16px; border: 1px solid #1b4d8f; }
Ribbon QToolButton#appButton::menu-indicator { image: none; }
Ribbon QLabel#groupCaption { color: #3e6aaa; }
Ribbon QFrame#groupSeparator { color: #a9c2e4; }
Ribbon QToolBar { background: transparent; border: none; }
)";

// These names are the keys of the stored layout; renaming one makes layouts already saved under it
// unreadable.
const QString propCollapsed = QStringLiteral("Collapsed");
const QString propQuickAccess = QStringLiteral("QuickAccess");
} // namespace

// Builds both faces of a group at once: the row of buttons and a single menu button that stands in
// for it. Only one of the two is shown at a time, and the caption below stays in either case.
RibbonGroup::RibbonGroup(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    m_buttons = new QHBoxLayout(m_content);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(0);
    outer->addWidget(m_content, 1);
    m_collapsedMenu = new QMenu(this);
    m_collapsedButton = new QToolButton(this);
    m_collapsedButton->setText(caption);
    m_collapsedButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_collapsedButton->setIconSize(QSize(32, 32));
    m_collapsedButton->setPopupMode(QToolButton::InstantPopup);
    m_collapsedButton->setMenu(m_collapsedMenu);
    m_collapsedButton->setFocusPolicy(Qt::NoFocus);
    m_collapsedButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_collapsedButton->hide();
    outer->addWidget(m_collapsedButton, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("groupCaption"));
    label->setAlignment(Qt::AlignHCenter);
    outer->addWidget(label);
}

void RibbonGroup::setCollapsed(bool collapsed)
{
    // fitPage() expands every group on each resize, so a group that is already in the wanted state
    // returns here without rebuilding its menu.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    if (collapsed) {
        // The menu is refilled on each collapse so that it also has actions added since the last
        // one. It doesn't own the actions, so clearing it leaves them alive. Widgets put in with
        // addWidget() have no entry, as the menu is built from m_actions alone.
        m_collapsedMenu->clear();
        m_collapsedMenu->addActions(m_actions);
        if (!m_actions.isEmpty())
            m_collapsedButton->setIcon(m_actions.first()->icon());
    }
    m_content->setVisible(!collapsed);
    m_collapsedButton->setVisible(collapsed);
}

QToolButton* RibbonGroup::addLarge(QAction* action)
{
    m_actions << action;
    auto* b = new QToolButton(m_content);
    b->setFocusPolicy(Qt::NoFocus);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (action->menu())
        b->setPopupMode(QToolButton::InstantPopup);
    // The hint is measured after action, style and icon size are set, since all three change it. A
    // hint of 30 gives a width of 44, a hint of 60 stays 60. These minimum widths add up to the
    // page width that fitPage() compares with the window.
    b->setMinimumWidth(std::max(44, b->sizeHint().width())); // captions are never cut
    m_buttons->addWidget(b);
    // Ends the current column, so that a small button added next starts a new one to the right of
    // this button instead of joining a column on its left.
    m_smallColumn = nullptr;
    return b;
}

QToolButton* RibbonGroup::addSmall(QAction* action)
{
    m_actions << action;
    // Small buttons stack three to a column. Five in a row give one column of three and one of
    // two; a large button or a widget in between starts a new column early.
    if (!m_smallColumn || m_smallCount == 3) {
        m_smallColumn = new QVBoxLayout;
        m_smallColumn->setSpacing(0);
        m_smallColumn->addStretch();
        m_buttons->addLayout(m_smallColumn);
        m_smallCount = 0;
    }
    auto* b = new QToolButton(m_content);
    b->setFocusPolicy(Qt::NoFocus);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action->menu())
        b->setPopupMode(QToolButton::InstantPopup);
    b->setMinimumWidth(b->sizeHint().width());
    // The stretch added with the column stays its last item, so inserting just before it keeps the
    // buttons in the order of the calls and packed at the top.
    m_smallColumn->insertWidget(m_smallColumn->count() - 1, b);
    ++m_smallCount;
    return b;
}

QWidget* RibbonGroup::addWidget(QWidget* widget)
{
    // The widget becomes a child of the content area, so it disappears together with the buttons
    // when the group collapses.
    widget->setParent(m_content);
    m_buttons->addWidget(widget);
    m_smallColumn = nullptr;
    return widget;
}

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(ribbonStyle));
    QFont f = font();
    // Caps the font at 8 points and keeps a smaller one: 9 becomes 8, 7 stays 7.
    f.setPointSizeF(std::min<qreal>(f.pointSizeF(), 8));
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 3);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("appButton"));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setFocusPolicy(Qt::NoFocus);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // Every tab shows its whole caption; the bar takes the width the window has, so a context
    // tab that comes up stands beside the others rather than behind scroll arrows.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    // Sends the tab bar's events through eventFilter(), which turns a double click into minimizing
    // or restoring.
    m_tabs->installEventFilter(this);
    m_quickAccess = new QToolBar(this);
    m_quickAccess->setIconSize(QSize(16, 16));
    m_quickAccess->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_quickAccess->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_appButton);
    top->addWidget(m_tabs, 1);
    top->addWidget(m_quickAccess);
    layout->addLayout(top);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedHeight(pageHeight);
    layout->addWidget(m_pages);
    // The layout the user may change, from the ribbon's context menu.
    m_minimizeAction = new QAction(QStringLiteral("Menüband minimieren"), this);
    m_minimizeAction->setCheckable(true);
    connect(m_minimizeAction, &QAction::toggled, this, [this](bool on) { m_pages->setVisible(!on); });
    m_quickAccessAction = new QAction(QStringLiteral("Symbolleiste für den Schnellzugriff anzeigen"), this);
    m_quickAccessAction->setCheckable(true);
    // Checked before the signal is connected, which matches the bar's initial state without
    // calling setVisible().
    m_quickAccessAction->setChecked(true);
    connect(m_quickAccessAction, &QAction::toggled, m_quickAccess, &QWidget::setVisible);
    addAction(m_minimizeAction);
    addAction(m_quickAccessAction);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is current; the page stack then stays as it is.
        if (index >= 0)
            m_pages->setCurrentIndex(index);
        fitPage();
    });
}

// Returns the inner page widget, to be passed to addGroup(), not the scroll area that the stack
// holds. A context page starts with its tab hidden until setContextVisible() shows it.
QWidget* Ribbon::addPage(const QString& title, bool context)
{
    // A page wider than the window scrolls rather than squeeze its buttons.
    auto* scroll = new QScrollArea(m_pages);
    // The ribbon never takes the focus: the grid or field the user works in keeps it (and with
    // it the context its window shows) while a command is clicked.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* page = new QWidget(scroll);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addStretch();
    scroll->setWidget(page);
    // The page must be in the stack before its tab is added: the first addTab() makes that tab
    // current and at once triggers the page switch and fitPage().
    m_pages->addWidget(scroll);
    m_pageWidgets << page;
    const int index = m_tabs->addTab(title);
    if (context) {
        m_context.insert(title, false);
        m_tabs->setTabVisible(index, false);
        m_tabs->setTabTextColor(index, QColor(0xb5, 0x5d, 0x00));
    }
    return page;
}

RibbonGroup* Ribbon::addGroup(QWidget* page, const QString& caption)
{
    // The cast is unchecked, so the page must be one that addPage() returned, whose layout is a
    // QHBoxLayout ending in a stretch.
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    auto* group = new RibbonGroup(caption, page);
    auto* sep = new QFrame(page);
    sep->setObjectName(QStringLiteral("groupSeparator"));
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Plain);
    // before the closing stretch
    row->insertWidget(row->count() - 1, group);
    // The count has grown by one, so the separator lands right after its group. On an empty page
    // the stretch is at 0; the group goes to 0, the separator to 1, and the stretch ends at 2.
    row->insertWidget(row->count() - 1, sep);
    return group;
}

void Ribbon::setApplicationMenu(const QString& caption, QMenu* menu)
{
    m_appButton->setText(caption);
    // The button doesn't take ownership, so the caller has to keep the menu alive.
    m_appButton->setMenu(menu);
}

int Ribbon::tabIndex(const QString& title) const
{
    // The first match wins, so titles have to be unique for a page to be reachable by its title.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabText(i) == title)
            return i;
    return -1;
}

void Ribbon::setCurrentPage(const QString& title)
{
    const int i = tabIndex(title);
    // An unknown title or a context page whose tab is hidden leaves the current page unchanged.
    if (i >= 0 && m_tabs->isTabVisible(i))
        m_tabs->setCurrentIndex(i);
}

QString Ribbon::currentPage() const
{
    return m_tabs->tabText(m_tabs->currentIndex());
}

QStringList Ribbon::pageTitles() const
{
    QStringList t;
    for (int i = 0; i < m_tabs->count(); ++i)
        t << m_tabs->tabText(i);
    return t;
}

void Ribbon::setContextVisible(const QString& title, bool visible)
{
    const int i = tabIndex(title);
    // Only pages added as context pages can be shown or hidden; for other titles the call does
    // nothing.
    if (i < 0 || !m_context.contains(title))
        return;
    m_context[title] = visible;
    if (!visible && m_tabs->currentIndex() == i)
        m_tabs->setCurrentIndex(0);
    m_tabs->setTabVisible(i, visible);
}

bool Ribbon::isContextVisible(const QString& title) const
{
    // Also false for an ordinary page, even though its tab is visible, because only context pages
    // are recorded here.
    return m_context.value(title, false);
}

QList<RibbonGroup*> Ribbon::groups(const QString& pageTitle) const
{
    const int i = tabIndex(pageTitle);
    if (i < 0)
        return {};
    // The shared index leads from the tab to its page. Only direct children count, which is where
    // addGroup() puts the groups.
    return m_pageWidgets[i]->findChildren<RibbonGroup*>(Qt::FindDirectChildrenOnly);
}

void Ribbon::setCollapsed(bool collapsed)
{
    // Checking the action emits toggled only when its state changes; the line after it sets the
    // visibility in either case, so menu entry and pages agree.
    m_minimizeAction->setChecked(collapsed);
    m_pages->setVisible(!collapsed);
}

bool Ribbon::isCollapsed() const
{
    // isHidden() tells whether the pages themselves were hidden. isVisible() would also be false
    // while the window is not shown, and storeLayout() would then save a wrong state.
    return m_pages->isHidden();
}

void Ribbon::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPage();
}

// Groups collapse from the right until the page fits; a page that still does not fit scrolls,
// and grows by the scroll bar's height so the group captions stay visible.
void Ribbon::fitPage()
{
    // There is no current widget before the first page is added, and a resize can come that early.
    auto* scroll = qobject_cast<QScrollArea*>(m_pages->currentWidget());
    if (!scroll || !scroll->widget())
        return;
    QWidget* page = scroll->widget();
    const QList<RibbonGroup*> groups = page->findChildren<RibbonGroup*>(Qt::FindDirectChildrenOnly);
    // Only the current page is measured; the others are fitted when their tab is selected.
    const int available = m_pages->width() - 4;
    for (RibbonGroup* g : groups)
        g->setCollapsed(false);
    // Everything is expanded first, so a wider window gets its groups back. The width is measured
    // again after each collapse: with 796 available and three groups needing 900, folding the last
    // from 300 to 60 gives 660 and the loop stops, leaving the first two open.
    for (auto it = groups.crbegin(); it != groups.crend() && page->minimumSizeHint().width() > available;
         ++it)
        (*it)->setCollapsed(true);
    // Still true when all groups are folded and the page remains too wide; only then is the height
    // of the scroll bar added. Otherwise the height returns to pageHeight.
    const bool scrolls = page->minimumSizeHint().width() > available;
    m_pages->setFixedHeight(pageHeight + (scrolls ? scroll->horizontalScrollBar()->sizeHint().height() : 0));
}

bool Ribbon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs && event->type() == QEvent::MouseButtonDblClick)
        setCollapsed(!isCollapsed());
    // The double click is passed on, so the tab bar still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void Ribbon::storeLayout(const QString& key) const
{
    SettingsStore::writeString(key, propCollapsed, isCollapsed() ? QStringLiteral("1") : QStringLiteral("0"));
    SettingsStore::writeString(key, propQuickAccess,
                               m_quickAccessAction->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void Ribbon::restoreLayout(const QString& key)
{
    // Only a stored "1" minimizes the ribbon. The quick access bar works the other way round: a
    // missing entry reads as "1", and only "0" hides it.
    setCollapsed(SettingsStore::readString(key, propCollapsed) == QLatin1String("1"));
    m_quickAccessAction->setChecked(SettingsStore::readString(key, propQuickAccess, QStringLiteral("1")) !=
                                    QLatin1String("0"));
}

void Ribbon::resetLayout()
{
    setCollapsed(false);
    m_quickAccessAction->setChecked(true);
}
