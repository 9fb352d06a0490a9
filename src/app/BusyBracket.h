#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class QAction;

// The busy bracket of the main window: while a tournament is created, opened, saved or restored,
// every command is disabled. Commands that were disabled before stay disabled afterwards (they
// carry the tag 1 meanwhile; a locked command carries it already). Brackets nest: only the
// outermost pair acts.
class BusyBracket {
public:
    // items lists every command of the window at the moment it is called; pump processes pending
    // events; afterEnable runs when the outermost bracket closed.
    BusyBracket(std::function<QList<QAction*>()> items, std::function<void()> pump = {},
                std::function<void()> afterEnable = {});

    void DisableDateiItems();
    void EnableDateiItems();

    bool F_blWait() const { return m_depth > 0; }

    // The tag of a command: 1 keeps it disabled through a bracket.
    static int tag(const QAction* action);
    static void setTag(QAction* action, int tag);

private:
    std::function<QList<QAction*>()> m_items;
    std::function<void()> m_pump;
    std::function<void()> m_afterEnable;
    int m_depth = 0;
};
