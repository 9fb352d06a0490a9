/*
 * Connects the ribbon commands to the rows of the window table and opens what a row describes.
 * connectAll runs once at the start: it makes the kept dialogs, then each trigger goes through
 * open to the branch for the row's way of opening. Kept dialogs are reused, other dialogs live for
 * one call, and working windows pass to the frame, which deletes them on closing. A null result
 * means that nothing was opened or that the dialog is already freed.
 */
#include "app/WindowCommands.h"

#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "forms/FormsRoutines.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <stdexcept>

WindowCommands::WindowCommands(const QList<WindowEntry>& catalog, WindowContext context)
    : m_catalog(catalog), m_context(context)
{
}

void WindowCommands::connectAll()
{
    TfrmMain& main = m_context.main;
    for (const WindowEntry& entry : m_catalog) {
        if (!entry.create)
            throw std::logic_error("window table: no factory for " + entry.windowClass.toStdString());
        QAction* command = main.action(entry.command); // throws for an unknown command
        if (entry.opening == Opening::ProgramDialog) {
            // Kept dialogs are made before their command is enabled, so a trigger finds them in
            // the table.
            auto* dialog = qobject_cast<QDialog*>(entry.create(m_context));
            if (!dialog)
                throw std::logic_error("window table: " + entry.windowClass.toStdString() + " is no dialog");
            m_programDialogs.insert(entry.windowClass, dialog);
        }
        command->setEnabled(true);
        const QString name = entry.command;
        // The name is captured by copy and looked up at each trigger. The connection ends with the
        // main window, not with this object, which must therefore exist as long as commands can be
        // triggered.
        QObject::connect(command, &QAction::triggered, &main, [this, name] { open(name); });
    }
}

QWidget* WindowCommands::open(const QString& command)
{
    for (const WindowEntry& entry : m_catalog)
        if (entry.command == command)
            return openEntry(entry);
    throw std::out_of_range("window table: no window for the command " + command.toStdString());
}

QDialog* WindowCommands::programDialog(const QString& windowClass) const
{
    return m_programDialogs.value(windowClass);
}

QWidget* WindowCommands::openEntry(const WindowEntry& entry)
{
    switch (entry.opening) {
    case Opening::Mdi:
    case Opening::MdiAlwaysNew:
        return openWorkingWindow(entry);
    case Opening::ProgramDialog: {
        QDialog* dialog = m_programDialogs.value(entry.windowClass);
        if (!dialog || (entry.precondition && !entry.precondition(m_context)))
            return nullptr;
        if (entry.beforeShow)
            entry.beforeShow(dialog);
        m_context.main.ShowModalDialog(*dialog);
        return dialog;
    }
    case Opening::Dialog: {
        if (entry.precondition && !entry.precondition(m_context))
            return nullptr;
        QWidget* made = nullptr;
        if (!UserAction([&] { made = entry.create(m_context); }) || !made)
            return nullptr;
        // Owns the dialog from here on, so it is freed even if a hook throws; afterClose still
        // finds it alive.
        std::unique_ptr<QDialog> dialog(qobject_cast<QDialog*>(made));
        if (!dialog)
            throw std::logic_error("window table: " + entry.windowClass.toStdString() + " is no dialog");
        if (entry.beforeShow)
            entry.beforeShow(dialog.get());
        const int result = m_context.main.ShowModalDialog(*dialog);
        if (entry.afterClose)
            entry.afterClose(dialog.get(), result, m_context);
        return nullptr; // freed when it closed
    }
    }
    return nullptr;
}

QWidget* WindowCommands::openWorkingWindow(const WindowEntry& entry)
{
    QMdiArea* frame = m_context.main.mdiArea();
    if (entry.beforeQuestion && !entry.beforeQuestion(m_context))
        return nullptr;
    if (entry.opening == Opening::Mdi) {
        const QByteArray className = entry.windowClass.toLatin1();
        for (QMdiSubWindow* sub : frame->subWindowList()) {
            QWidget* w = sub->widget();
            // inherits() also accepts classes derived from the named one.
            if (!w || !w->inherits(className.constData()))
                continue;
            if (AskYesNo(entry.switchQuestion) == mrYes) {
                if (sub->isMinimized())
                    sub->showNormal();
                frame->setActiveSubWindow(sub);
                return w;
            }
            // After No the search ends, so the question comes once even with several such windows
            // open, and a further one is made.
            break;
        }
    }
    if (entry.precondition && !entry.precondition(m_context))
        return nullptr;
    QWidget* window = nullptr;
    // A window that cannot read its rows shows the reason and is not opened.
    if (!UserAction([&] { window = entry.create(m_context); }) || !window)
        return nullptr;
    // Set only once the window exists: a refused check or a failed factory leaves the mark as it
    // was.
    if (entry.marksUnsaved)
        m_context.main.setDatenSindNeu(false);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    frame->setActiveSubWindow(sub);
    return window;
}
