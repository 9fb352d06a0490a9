#pragma once

#include <QList>
#include <QString>

#include <functional>

class DataModLookups;
class QWidget;
class TDataMod;
class TfrmMain;

// What a window's factory and precondition may use: the main window (parent of the dialogs,
// frame of the working windows), the data module and its lookups.
struct WindowContext {
    TfrmMain& main;
    QWidget* parent; // the main window as the dialogs' parent
    TDataMod& dataMod;
    DataModLookups& lookups;
};

// How a command opens its window.
enum class Opening {
    // A working window in the main window's frame. When one of its class is open already, the
    // command asks switchQuestion: Yes brings that one to the front, No opens another.
    Mdi,
    // A working window in the frame, a new one every time.
    MdiAlwaysNew,
    // A dialog made once at start and kept until the end, shown modally by its command.
    ProgramDialog,
    // A modal dialog made by its command and freed when it closes.
    Dialog,
};

// One row of the window table: the command that opens the window, the window's class, the data
// job it sends after a committed change (0: none) and how it opens.
struct WindowEntry {
    QString command = {};     // ribbon command, e.g. "miPferde"
    QString windowClass = {}; // e.g. "TfrmPferde"
    int job = 0;
    Opening opening = Opening::Mdi;
    // Makes the window. Working windows are made without parent (the frame takes them);
    // dialogs get context.parent.
    std::function<QWidget*(const WindowContext&)> create = {};
    // Runs first, before the question of a window of the kind (the judge-table check of the
    // results); false: the command stops.
    std::function<bool(const WindowContext&)> beforeQuestion = {};
    // Opening::Mdi: the question when a window of the class is open.
    QString switchQuestion = {};
    // Runs before a new window is made or a dialog shown; false: the command stops.
    std::function<bool(const WindowContext&)> precondition = {};
    // Opening::ProgramDialog and Opening::Dialog: prepares the dialog each time before it is shown.
    std::function<void(QWidget*)> beforeShow = {};
    // Opening::Dialog: runs after the dialog closed, with its result, before it is freed.
    std::function<void(QWidget*, int result, const WindowContext&)> afterClose = {};
    // Opening a new window counts as an unsaved change of the tournament (DatenSindNeu := false).
    bool marksUnsaved = false;
};

// Every window the program's commands open. The program start walks it: it makes the kept
// dialogs, enables each command and connects it to its window.
const QList<WindowEntry>& WindowCatalog();

// The factories of the usual cases.
template <typename Window> std::function<QWidget*(const WindowContext&)> workingWindow()
{
    return [](const WindowContext&) -> QWidget* { return new Window(nullptr); };
}

template <typename Dialog> std::function<QWidget*(const WindowContext&)> dialogOf()
{
    return [](const WindowContext& c) -> QWidget* { return new Dialog(c.parent); };
}
