/*
 * Drives the program as a person at the desktop would and reports a failed step as a test failure.
 * Clicks and drags go through the X server, after a check that the widget is shown, enabled,
 * uncovered and not behind a modal window, and they wait until Qt has seen the button come up.
 * Single keys go through Qt to the window with the focus, while TypeAhead puts keys into the
 * server's queue. Clicks share lastAt, lastClick and buttonsDown, so each can wait for the one
 * before it. Actions return false on failure, which lets callers chain them.
 */
#include "Desktop.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace Desktop {
namespace {

// Names an object for failure messages by class, object name and button text. Null is allowed,
// because a widget may be gone by the time the message is written.
std::string describe(const QObject* o)
{
    if (!o)
        return "nothing";
    std::string s = o->metaObject()->className();
    if (!o->objectName().isEmpty())
        s += " \"" + o->objectName().toStdString() + "\"";
    if (const auto* b = qobject_cast<const QAbstractButton*>(o); b && !b->text().isEmpty())
        s += " '" + b->text().toStdString() + "'";
    return s;
}

// Runs the event loop for about the given time, and at least one round even for 0. Deferred
// deletions are sent separately because processEvents alone may leave objects marked with
// deleteLater waiting.
void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

// Runs events until the condition holds. On a timeout the condition is asked once more, so the
// result tells its state at the end and not merely that time ran out.
bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Counts the mouse buttons Qt delivered, so a click through the X server is waited for until it
// has arrived (or was swallowed: a window behind a modal one takes no click).
class ButtonWatch : public QObject {
public:
    ButtonWatch() { qApp->installEventFilter(this); }
    ~ButtonWatch() override { qApp->removeEventFilter(this); }
    int presses = 0, releases = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A mouse event reaches the QWindow first and then the widgets in it, so counting windows
        // only avoids counting one click several times. spontaneous() leaves out events the
        // program sent itself.
        if (o->isWindowType() && e->spontaneous()) {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                ++presses;
            else if (e->type() == QEvent::MouseButtonRelease)
                ++releases;
        }
        // The filter only watches; returning true would take the event away from the program.
        return false;
    }
};

// Null when Qt does not run on X11, for example on the offscreen platform. Callers test for that
// before they use it.
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Sends one made-up input event. detail is the button number or the key code, and the place counts
// from the root window's corner; for keys it plays no part.
void fake(xcb_connection_t* c, uint8_t type, uint8_t detail, const QPoint& at)
{
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, rootWindow(c), static_cast<int16_t>(at.x()),
                        static_cast<int16_t>(at.y()), 0);
    // xcb collects requests in a buffer, and without the flush the event could stay there while
    // the caller waits for it.
    xcb_flush(c);
}

// Where and when the last click went: a second click at the same place within the double-click
// time waits, as a person's second single click would.
QPoint lastAt(-1000, -1000);
QElapsedTimer lastClick;
// A button that went down and is not up yet. A press may open a window with an event loop of its
// own (a question asked when a grid takes the focus), in which the next click comes: the person
// lets go of the button first.
int buttonsDown = 0;

// The widget a click at global lands on, and why a person could not click w there.
std::string whyNotClickable(QWidget* w, const QPoint& global)
{
    if (!w)
        return "there is no such widget";
    if (!w->isVisible())
        return describe(w) + " is not shown";
    if (!w->isEnabled())
        return describe(w) + " is disabled";
    // A widget inside the modal window can be clicked, and so can one in a menu, since a menu
    // opened from the dialog is a window of its own.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != w->window() && !modal->isAncestorOf(w) && !qobject_cast<QMenu*>(w->window())) {
        return describe(w) + " lies behind the modal window " + describe(modal);
    }
    // A child of w on top is accepted, because a click there is still a click into w.
    QWidget* at = QApplication::widgetAt(global);
    if (at != w && !w->isAncestorOf(at))
        return describe(w) + " is covered at that place by " + describe(at);
    return {};
}

// Does one click or double click in a fixed order: wait for the window, check the place, keep
// clear of the last click, move the pointer, then press and release. Each failure is reported
// here, so callers need only pass the result on.
bool mouse(QWidget* w, std::optional<QPoint> pos, Qt::MouseButton button, int clicks)
{
    xcb_connection_t* c = connection();
    if (!c) {
        ADD_FAILURE() << "Desktop: not on an X server (QT_QPA_PLATFORM="
                      << qgetenv("QT_QPA_PLATFORM").constData() << ")";
        return false;
    }
    // A window just shown may not be on the screen yet, and a click sent before that would land on
    // whatever is there.
    if (w && w->isVisible())
        waitFor([&] { return w->window()->windowHandle() && w->window()->windowHandle()->isExposed(); },
                3000);
    const QPoint local = pos.value_or(w ? w->rect().center() : QPoint());
    const QPoint global = w ? w->mapToGlobal(local) : QPoint();
    if (const std::string why = whyNotClickable(w, global); !why.empty()) {
        ADD_FAILURE() << "Desktop: a person cannot click there: " << why;
        return false;
    }
    // The wait covers the rest of the double-click time plus 50 ms: with an interval of 400 ms and
    // 150 ms gone, 400 - 150 + 50 = 300 ms. Two single clicks on one spot would otherwise arrive
    // as a double click.
    if (clicks == 1 && lastClick.isValid() && (global - lastAt).manhattanLength() < 5 &&
        lastClick.elapsed() < QApplication::doubleClickInterval())
        runEvents(QApplication::doubleClickInterval() - int(lastClick.elapsed()) + 50);
    const uint8_t detail = button == Qt::RightButton ? 3 : 1;
    // A release may still be pending in a timer when a nested event loop starts the next click.
    // Pressing again before it has run would mix up the two clicks.
    if (!waitFor([] { return buttonsDown == 0; }, 3000)) {
        ADD_FAILURE() << "Desktop: the button of the last click is still down";
        return false;
    }
    ButtonWatch watch;
    // The click may close and delete the widget; the QPointer then turns null and the message
    // below can still be written.
    QPointer<QWidget> target(w);
    fake(c, XCB_MOTION_NOTIFY, 0, global);
    runEvents(10);
    // The button goes down, and comes up a moment later from whatever event loop then runs: a
    // press may open a menu or a dialog with a loop of its own, which the release then reaches as
    // a person's would. This call returns once the program has taken both.
    for (int i = 0; i < clicks; ++i) {
        // Remembers the count before the press, so the wait is for this click's release and not
        // for an earlier one.
        const int releases = watch.releases;
        fake(c, XCB_BUTTON_PRESS, detail, global);
        ++buttonsDown;
        // The release comes from a timer because a press can start an event loop that does not
        // return at once. The values are captured by copy, as the timer may run after this call
        // has failed and returned. A double click uses 10 ms to keep both clicks within the
        // double-click time.
        QTimer::singleShot(clicks == 1 ? 40 : 10, [c, detail, global] {
            fake(c, XCB_BUTTON_RELEASE, detail, global);
            --buttonsDown;
        });
        if (!waitFor([&] { return watch.releases > releases; }, 3000)) {
            ADD_FAILURE() << "Desktop: the click on " << describe(target) << " did not reach the program";
            return false;
        }
    }
    lastAt = global;
    lastClick.start();
    runEvents(10);
    return true;
}

// Gives the text that goes with a key event. Key_A gives "a", or "A" with Shift; Ctrl+A and keys
// beyond Latin-1, such as the arrows, give none, so no character is inserted for them.
QString keyText(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    if (key < 0x20 || key > 0xff)
        return {};
    const QChar ch(key);
    return (modifiers & Qt::ShiftModifier) ? QString(ch.toUpper()) : QString(ch.toLower());
}

// The window a key goes to: an open popup menu, or the window the window manager gave the focus
// with the widget that has the focus in it.
QWindow* keyWindow(const std::string& what)
{
    // An open popup takes the keys although the focus window may still be the one below it, so it
    // is asked for first.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    if (!waitFor([] { return FocusWidget() != nullptr; }, 3000)) {
        ADD_FAILURE() << "Desktop: " << what << " typed while no widget has the focus (active window: "
                      << describe(QApplication::activeWindow())
                      << ", focus window: " << describe(QGuiApplication::focusWindow()) << ")";
        return nullptr;
    }
    return QGuiApplication::focusWindow();
}

// Goes through Qt's own event delivery and not through the X server, so the text does not depend
// on the server's keyboard layout.
bool sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const std::string what = QKeySequence(key | modifiers).toString().toStdString();
    QWindow* window = keyWindow("the key " + (what.empty() ? std::to_string(key) : what));
    if (!window)
        return false;
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), text, modifiers);
    runEvents(5);
    return true;
}

} // namespace

// Qt can name a focus widget whose window is not the one with the system's focus. Such a widget
// gets no keys from a person, so null is returned for it.
QWidget* FocusWidget()
{
    QWidget* f = QApplication::focusWidget();
    QWindow* fw = QGuiApplication::focusWindow();
    if (!f || !fw || !f->isVisible() || f->window()->windowHandle() != fw)
        return nullptr;
    return f;
}

bool Key(int key, Qt::KeyboardModifiers modifiers)
{
    return sendKey(key, modifiers, keyText(key, modifiers));
}

// Sends the keys in one go without running events, so they wait in the queue until the program
// next looks for input. The keys are translated first: if one has no key code, none is sent.
bool TypeAhead(const QList<int>& keys)
{
    xcb_connection_t* c = connection();
    if (!c) {
        ADD_FAILURE() << "Desktop: not on an X server";
        return false;
    }
    if (!keyWindow("keys typed ahead"))
        return false;
    // Qt's key codes differ from the X server's key symbols, so each key that may be typed ahead
    // needs an entry here. The function keys are worked out below, as both sides number them in
    // sequence.
    static const QHash<int, xcb_keysym_t> symbols = {
        {Qt::Key_Left, 0xff51}, {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},
        {Qt::Key_Down, 0xff54}, {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56},
        {Qt::Key_Home, 0xff50}, {Qt::Key_End, 0xff57},    {Qt::Key_Return, 0xff0d},
        {Qt::Key_Tab, 0xff09},  {Qt::Key_Escape, 0xff1b},
    };
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, static_cast<xcb_keycode_t>(first), static_cast<uint8_t>(count)),
        nullptr);
    if (!mapping) {
        ADD_FAILURE() << "Desktop: the X server gave no keyboard mapping";
        return false;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    // The mapping holds perCode symbols for each key code, one row after another. The first code
    // with the symbol in any column is taken; 0 means not found, which is no valid X key code.
    auto keycodeOf = [&](xcb_keysym_t sym) -> int {
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < perCode; ++j)
                if (syms[i * perCode + j] == sym)
                    return first + i;
        return 0;
    };
    QList<uint8_t> codes;
    for (int key : keys) {
        const xcb_keysym_t sym = key >= Qt::Key_F1 && key <= Qt::Key_F12
                                     ? static_cast<xcb_keysym_t>(0xffbe + (key - Qt::Key_F1))
                                     : symbols.value(key, 0);
        const int code = sym ? keycodeOf(sym) : 0;
        if (!code) {
            free(mapping);
            ADD_FAILURE() << "Desktop: no key of the X server's keyboard for Qt key " << key;
            return false;
        }
        codes << static_cast<uint8_t>(code);
    }
    // The reply belongs to the caller, and the symbols point into it, so it is released only when
    // the last key has been looked up.
    free(mapping);
    for (uint8_t code : codes) {
        fake(c, XCB_KEY_PRESS, code, {});
        fake(c, XCB_KEY_RELEASE, code, {});
    }
    return true;
}

bool Keys(const QKeySequence& sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination k = sequence[i];
        if (!Key(k.key(), k.keyboardModifiers()))
            return false;
    }
    return true;
}

bool Type(const QString& text)
{
    for (const QChar ch : text) {
        // Only letters get the Shift modifier. Other characters, such as "!", are sent without it
        // and rely on the text that goes with the event.
        const bool upper = ch.isLetter() && ch.isUpper();
        // Qt's key codes of Latin-1 letters are their capitals ("ä" is Key_Adiaeresis); "ß" has
        // no capital of its own there.
        int key = ch.toUpper().unicode();
        if (ch == QChar(0xdf))
            key = Qt::Key_ssharp;
        if (ch == QLatin1Char('\n'))
            key = Qt::Key_Return;
        if (!sendKey(key, upper ? Qt::ShiftModifier : Qt::NoModifier,
                     ch == QLatin1Char('\n') ? QStringLiteral("\r") : QString(ch)))
            return false;
    }
    return true;
}

// Replaces the content of a one-line field: click, select from Home to End, then type over the
// selection, or press Delete when the new text is empty.
bool Fill(QWidget* field, const QString& text)
{
    if (!Click(field))
        return false;
    // The focus may land on a child, as with an editable combo box, where the line edit inside
    // takes it.
    if (FocusWidget() != field && !(field && field->isAncestorOf(FocusWidget()))) {
        ADD_FAILURE() << "Desktop: a click into " << describe(field)
                      << " did not give it the focus (focus: " << describe(FocusWidget()) << ")";
        return false;
    }
    return Key(Qt::Key_Home) && Key(Qt::Key_End, Qt::ShiftModifier) &&
           (text.isEmpty() ? Key(Qt::Key_Delete) : Type(text));
}

bool Click(QWidget* w, std::optional<QPoint> pos)
{
    return mouse(w, pos, Qt::LeftButton, 1);
}

bool DoubleClick(QWidget* w, std::optional<QPoint> pos)
{
    return mouse(w, pos, Qt::LeftButton, 2);
}

bool RightClick(QWidget* w, std::optional<QPoint> pos)
{
    return mouse(w, pos, Qt::RightButton, 1);
}

// Like mouse(), but with the button held down over a path. The release is sent directly, without a
// timer.
bool Drag(QWidget* w, const QPoint& from, const QPoint& to)
{
    xcb_connection_t* c = connection();
    if (!c) {
        ADD_FAILURE() << "Desktop: not on an X server";
        return false;
    }
    if (w && w->isVisible())
        waitFor([&] { return w->window()->windowHandle() && w->window()->windowHandle()->isExposed(); },
                3000);
    const QPoint start = w ? w->mapToGlobal(from) : QPoint();
    if (const std::string why = whyNotClickable(w, start); !why.empty()) {
        ADD_FAILURE() << "Desktop: a person cannot take hold there: " << why;
        return false;
    }
    // w cannot be null here, since whyNotClickable has already turned that down.
    const QPoint end = w->mapToGlobal(to);
    ButtonWatch watch;
    fake(c, XCB_MOTION_NOTIFY, 0, start);
    runEvents(20);
    fake(c, XCB_BUTTON_PRESS, 1, start);
    runEvents(30);
    // In steps, as a hand moves: widgets follow the mouse, not only its last place.
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        // Places on the straight line: a drag of 100 pixels passes 10, 20 and so on up to 100,
        // with time for the widgets to react to each.
        fake(c, XCB_MOTION_NOTIFY, 0, start + (end - start) * i / steps);
        runEvents(15);
    }
    fake(c, XCB_BUTTON_RELEASE, 1, end);
    if (!waitFor([&] { return watch.releases > 0; }, 3000)) {
        ADD_FAILURE() << "Desktop: the drag on " << describe(w) << " did not reach the program";
        return false;
    }
    // Forgets the last click, so a click after the drag does not wait out the double-click time.
    lastClick.invalidate();
    runEvents(20);
    return true;
}

namespace {
bool cell(QAbstractItemView* view, const QModelIndex& index, int clicks)
{
    if (!view || !index.isValid()) {
        ADD_FAILURE() << "Desktop: no such cell";
        return false;
    }
    // A cell outside the visible part has no place to click, so it is scrolled in first and the
    // view gets a moment to settle.
    view->scrollTo(index);
    runEvents(10);
    // A wide or spanned cell is clicked in the middle of the part a person sees of it.
    const QRect r = view->visualRect(index) & view->viewport()->rect();
    if (r.isEmpty()) {
        ADD_FAILURE() << "Desktop: the cell " << index.row() << "/" << index.column() << " of "
                      << describe(view) << " is not shown";
        return false;
    }
    // visualRect counts from the viewport's corner, so the viewport is the widget to click, not
    // the view.
    return mouse(view->viewport(), r.center(), Qt::LeftButton, clicks);
}

// Removes the mark of the shortcut letter, so "&Speichern" and "Speichern" compare as equal.
QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}
} // namespace

bool ClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    return cell(view, index, 1);
}

bool DoubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    return cell(view, index, 2);
}

// A visible button wins over hidden ones with the same caption. A hidden one is still returned
// when there is no other, so that a click on it fails with "is not shown" and not with a missing
// button.
QAbstractButton* Button(QWidget* w, const QString& caption)
{
    if (!w)
        return nullptr;
    QAbstractButton* hidden = nullptr;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (plain(b->text()) != plain(caption))
            continue;
        if (b->isVisible())
            return b;
        hidden = b;
    }
    return hidden;
}

bool ClickButton(QWidget* w, const QString& caption)
{
    QAbstractButton* b = Button(w, caption);
    if (!b) {
        ADD_FAILURE() << "Desktop: " << describe(w) << " has no button '" << caption.toStdString() << "'";
        return false;
    }
    return Click(b);
}

// Asks the window manager to close the window, which goes the same way as a click on its close
// button, including the program's own questions. True means that the request was sent, not that
// the window is gone.
bool CloseWindow(QWidget* w)
{
    xcb_connection_t* c = connection();
    QWidget* top = w ? w->window() : nullptr;
    if (!c || !top || !top->isVisible()) {
        ADD_FAILURE() << "Desktop: there is no window to close";
        return false;
    }
    const auto id = static_cast<xcb_window_t>(top->winId());
    QPointer<QWidget> window(top);
    const char name[] = "_NET_CLOSE_WINDOW";
    // The length leaves out the closing zero of the array, which is not part of the atom's name.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) {
        ADD_FAILURE() << "Desktop: the window manager offers no close";
        return false;
    }
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = id;
    e.type = atom->atom;
    e.data.data32[0] = XCB_CURRENT_TIME;
    e.data.data32[1] = 2; // asked for by a pager or task bar: what a person's click there is
    std::free(atom);
    // The message goes to the root window with the substructure masks, because that is where a
    // window manager listens for such requests.
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    // A window that asks first (unsaved data) may stay; the caller looks at what became of it.
    waitFor(
        [&] {
            // The pointer is null once the window has been deleted, which counts as closed just as
            // hidden does.
            const QWidget* still = window.data();
            return still == nullptr || !still->isVisible();
        },
        3000);
    return true;
}

bool WaitActive(QWidget* w, int timeoutMs)
{
    if (waitFor([w] { return w && QApplication::activeWindow() == w->window(); }, timeoutMs))
        return true;
    ADD_FAILURE() << "Desktop: " << describe(w ? w->window() : nullptr)
                  << " did not get the focus (active: " << describe(QApplication::activeWindow()) << ")";
    return false;
}

void Pause(int ms)
{
    runEvents(ms);
}

// Returns at once and acts later, so it is called before the step that opens the window: a modal
// dialog blocks its caller until act has dealt with it. The timer has no owner and keeps looking
// until the window has come.
void WhenShown(const QString& className, const std::function<void(QWidget*)>& act)
{
    // The window's own event loop runs the check once it is up.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, className, act] {
        QWidget* found = nullptr;
        // Without a class name the active modal window is taken, except for message boxes, which
        // may come up before the window that is meant.
        if (className.isEmpty()) {
            QWidget* m = QApplication::activeModalWidget();
            if (m && !qobject_cast<QMessageBox*>(m))
                found = m;
        }
        else {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && QLatin1String(w->metaObject()->className()) == className)
                    found = w;
        }
        // Shown is not enough: act may type, and keys need the window to have the focus. The next
        // tick looks again.
        if (!found || !found->isVisible() || QApplication::activeWindow() != found)
            return;
        // Stopped before act runs, because act processes events and the timer would otherwise call
        // it a second time.
        timer->stop();
        timer->deleteLater();
        act(found);
    });
    timer->start();
}

// Fills in a file dialog when one appears. It relies on Qt's own dialog and its "fileNameEdit"
// field. Each failure rejects the dialog, so the code that opened it goes on and the test does not
// hang.
void WhenFileDialog(const QString& path, const std::function<void(QWidget*)>& first)
{
    WhenShown(QStringLiteral("QFileDialog"), [path, first](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (first)
            first(d);
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "Desktop: the file dialog has no name field";
            d->reject();
            return;
        }
        // Into the name field, over whatever name the dialog proposes.
        if (!Fill(edit, path)) {
            d->reject();
            return;
        }
        const auto open = [d] { return d->isVisible(); };
        // Return can be taken by the list of suggestions or come too early, so it is tried up to
        // 20 times with pauses, and an open list is closed with Escape first.
        for (int i = 0; i < 20 && open(); ++i) {
            if (edit->completer() && edit->completer()->popup()->isVisible())
                Key(Qt::Key_Escape);
            Key(Qt::Key_Return);
            if (open())
                runEvents(100);
        }
        if (open()) {
            ADD_FAILURE() << "Desktop: the file dialog did not take " << path.toStdString() << " (field: \""
                          << edit->text().toStdString() << "\")";
            d->reject();
        }
    });
}

// Reads the title from the X server and not from windowTitle(), so it is the text the window
// manager was given. The short wait lets a change just made get there.
QString Title(QWidget* w)
{
    xcb_connection_t* c = connection();
    if (!c || !w || !w->window()->windowHandle()) {
        ADD_FAILURE() << "Desktop: no window on an X server for " << describe(w);
        return {};
    }
    runEvents(20);
    const auto atom = [c](const char* name) -> xcb_atom_t {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const auto window = xcb_window_t(w->window()->windowHandle()->winId());
    // The length counts units of four bytes, so up to 16384 bytes of title are read. Without a
    // reply the title stays empty.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 4096), nullptr);
    QString title;
    if (reply) {
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return title;
}

// Takes the picture from the screen and not from the widget, so the window frame and anything
// lying over it are included. The image is returned in any case and saved only when both the
// directory and a name are given.
QImage Screenshot(QWidget* w, const QString& name)
{
    if (!w)
        return {};
    runEvents(50);
    QScreen* screen = w->window()->screen();
    const QRect r = w->window()->frameGeometry();
    const QImage image = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !name.isEmpty()) {
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

} // namespace Desktop
