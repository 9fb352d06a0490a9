#pragma once

// Input as a person gives it, for tests on the test program's own desktop (TestDesktop.h): keys
// go to the window the window manager gave the focus and there to the focused widget, after the
// window's short-cuts had their say; a click lands at a place on the screen and reaches whatever
// widget is shown there, moving the focus on its way as a real click does.
//
//     Desktop::Click(window->findChild<QPushButton*>("btnNeu"));
//     Desktop::Type(QStringLiteral("Müller"));
//     Desktop::Key(Qt::Key_Return);
//     Desktop::Key(Qt::Key_A, Qt::ControlModifier);   // whatever widget has the focus
//
// Each function fails the running test (and returns false) when a person could not have done it:
// a key while no widget has the focus, a click on a widget that is hidden, disabled or covered.

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractItemView;
class QImage;
class QModelIndex;
class QWidget;

namespace Desktop {

// The widget that has the keyboard focus in the active window, or nullptr.
QWidget* FocusWidget();

// One key with modifiers, pressed and released.
bool Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Keys pressed through the X server one after another as a person types ahead of the program:
// this returns at once, and the program takes them from its event queue when it gets there.
// Arrow and page keys, Home, End, Return, Tab, Escape and F1 .. F12, without modifiers.
bool TypeAhead(const QList<int>& keys);
// A short-cut such as "Ctrl+Shift+N".
bool Keys(const QKeySequence& sequence);
// Text typed key by key, umlauts and "ß" included.
bool Type(const QString& text);
// A field filled as a person fills it: a click into it, its text selected with Home and
// Shift+End, the new text typed over it (the field keeps the focus; Return or Tab leave it).
bool Fill(QWidget* field, const QString& text);

// A left click at pos in w (its centre by default).
bool Click(QWidget* w, std::optional<QPoint> pos = std::nullopt);
bool DoubleClick(QWidget* w, std::optional<QPoint> pos = std::nullopt);
bool RightClick(QWidget* w, std::optional<QPoint> pos = std::nullopt);
// The left button pressed at from in w, the mouse moved to to (in w's coordinates) and released
// there: a splitter's handle pulled, a row dragged.
bool Drag(QWidget* w, const QPoint& from, const QPoint& to);
// A click on a cell of a list or grid: it is scrolled into sight first, as a person scrolls.
bool ClickCell(QAbstractItemView* view, const QModelIndex& index);
bool DoubleClickCell(QAbstractItemView* view, const QModelIndex& index);

// The button of w whose caption is caption, with or without its "&" ("&Ja", "Ja").
QAbstractButton* Button(QWidget* w, const QString& caption);
bool ClickButton(QWidget* w, const QString& caption);

// Asks the window manager to close w's window, as its close button in the title bar does.
bool CloseWindow(QWidget* w);

// Waits until w's window is the active window: the window manager gave it the focus.
bool WaitActive(QWidget* w, int timeoutMs = 5000);
// Waits while the event loop runs, as a person waits; then the screen is as she sees it.
void Pause(int ms);

// Runs act on the next window of this class (a dialog, a preview) once it is shown and the window
// manager gave it the focus; an empty class name means the next modal window other than a message
// box. Call it before what shows the window.
void WhenShown(const QString& className, const std::function<void(QWidget*)>& act);

// The next file dialog, once it has the focus: first (when given) sees it, then path is typed into
// its name field and Enter pressed until the dialog takes it (the name completion may take the
// first Enter for its list; Esc closes that). Call it before what shows the dialog.
void WhenFileDialog(const QString& path, const std::function<void(QWidget* dialog)>& first = {});

// The title the X server holds for w's window, as the window manager shows it in its title bar
// and the task list.
QString Title(QWidget* w);

// The window as the X server shows it; also saved as "<name>.png" in NUVIK_SCREENSHOT_DIR when
// that names a folder.
QImage Screenshot(QWidget* w, const QString& name = {});

} // namespace Desktop
