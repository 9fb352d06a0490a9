#pragma once

#include "app/WindowCatalog.h"

#include <QHash>
#include <QPointer>

class QDialog;

// The window table at work: makes the kept dialogs, enables every command of the table and
// connects it to its window. A command the main window does not know, or a row without a
// factory, stops the start (std::logic_error): a window that cannot be opened is a fault of the
// program, not of the user.
class WindowCommands {
public:
    WindowCommands(const QList<WindowEntry>& catalog, WindowContext context);
    WindowCommands(const WindowCommands&) = delete;
    WindowCommands& operator=(const WindowCommands&) = delete;

    // Makes the kept dialogs (in table order) and connects the commands.
    void connectAll();
    // What the command does, also without the ribbon: the window that is shown afterwards (the
    // new or the existing working window, the dialog), or none when the command stopped.
    QWidget* open(const QString& command);
    // A kept dialog by its class name; none when the table has none of that class.
    QDialog* programDialog(const QString& windowClass) const;

private:
    QWidget* openEntry(const WindowEntry& entry);
    QWidget* openWorkingWindow(const WindowEntry& entry);

    const QList<WindowEntry>& m_catalog;
    WindowContext m_context;
    // Owned by the main window as their parent.
    QHash<QString, QPointer<QDialog>> m_programDialogs;
};
