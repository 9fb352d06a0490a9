#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QVBoxLayout;

// One group of a ribbon page: buttons side by side over the group's caption. Large buttons take
// the whole height; small buttons stack three to a column.
class RibbonGroup : public QWidget {
    Q_OBJECT
public:
    RibbonGroup(const QString& caption, QWidget* parent);
    QToolButton* addLarge(QAction* action);
    QToolButton* addSmall(QAction* action);
    QWidget* addWidget(QWidget* widget);
    QString caption() const { return m_caption; }

    // A collapsed group shows one button with the group's caption that drops its commands down,
    // as a ribbon does when the window is too narrow for all its groups.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }

private:
    QString m_caption;
    bool m_collapsed = false;
    QWidget* m_content;
    QToolButton* m_collapsedButton;
    QMenu* m_collapsedMenu;
    QList<QAction*> m_actions;
    QHBoxLayout* m_buttons;
    QVBoxLayout* m_smallColumn = nullptr;
    int m_smallCount = 0;
};

// The window's ribbon: an application button with its menu, a quick-access toolbar, tabs of
// tool-button groups over the window's actions, and context tabs shown only while they apply.
// The layout that the user can change (collapsed or not, quick-access bar shown) is stored.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // A page; a context page's tab is hidden until setContextVisible shows it.
    QWidget* addPage(const QString& title, bool context = false);
    RibbonGroup* addGroup(QWidget* page, const QString& caption);
    void setApplicationMenu(const QString& caption, QMenu* menu);
    QToolBar* quickAccess() const { return m_quickAccess; }

    void setCurrentPage(const QString& title);
    QString currentPage() const;
    QStringList pageTitles() const;
    void setContextVisible(const QString& title, bool visible);
    bool isContextVisible(const QString& title) const;
    QList<RibbonGroup*> groups(const QString& pageTitle) const;

    // Collapsed: only the tabs are shown; a double click on a tab switches.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const;

    // Stored under the settings key (e.g. "frmMain/Menu"); errors keep the design layout.
    void storeLayout(const QString& key) const;
    void restoreLayout(const QString& key);
    void resetLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int pageHeight = 100;
    void fitPage();
    int tabIndex(const QString& title) const;

    QToolButton* m_appButton;
    QToolBar* m_quickAccess;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QList<QWidget*> m_pageWidgets; // in tab order
    QHash<QString, bool> m_context;
    QAction* m_minimizeAction;
    QAction* m_quickAccessAction;
};
