#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QDialog;
class QShortcut;
class QWidget;

// Alt+F4 ends the program from anywhere in it, as the main window's exit command. On the
// desktop the window manager's own close shortcut does this: Alt+F4 closes the active window,
// and closing the main window runs its exit command. Where no window manager takes the key
// (a bare X server, the offscreen platform), this application-wide shortcut runs the exit
// command itself. It is switched off while modal data dialogs, the network overview, report
// previews, printing and the report designer are shown.
class AltF4HotKey : public QObject {
    Q_OBJECT
public:
    // The key works in every window of the program; the object itself has one owner (the
    // program start), the shortcut lives with the main window.
    AltF4HotKey(QWidget* mainWindow, QAction* miBeenden);
    ~AltF4HotKey() override;

    // Nests: every switch-off needs its switch-on.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_off == 0; }
    QShortcut* shortcut() const { return m_shortcut; }

    // hkAltF4KeyDown: runs the exit command when the program is active and the command enabled.
    void hkAltF4KeyDown();

private:
    QPointer<QAction> m_exit;
    QShortcut* m_shortcut;
    QPointer<QShortcut> m_shortcutGuard;
    int m_off = 0;
};

// ShowModalDialog of the main window: the dialog modally, with the hot key off meanwhile.
int ShowModalDialog(QDialog& dialog);
