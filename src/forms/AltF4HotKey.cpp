/*
 * Holds an application-wide shortcut that triggers the exit action unless a count of switch-offs
 * stands above zero; ShowModalDialog asks the host to switch the key off for as long as its dialog
 * runs.
 */
#include "forms/AltF4HotKey.h"

#include "forms/FormsHost.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QShortcut>

AltF4HotKey::AltF4HotKey(QWidget* mainWindow, QAction* miBeenden)
    : m_exit(miBeenden), m_shortcut(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), mainWindow))
{
    setObjectName(QStringLiteral("hkAltF4"));
    m_shortcutGuard = m_shortcut;
    m_shortcut->setContext(Qt::ApplicationShortcut);
    connect(m_shortcut, &QShortcut::activated, this, &AltF4HotKey::hkAltF4KeyDown);
}

AltF4HotKey::~AltF4HotKey()
{
    // The shortcut belongs to the main window, which may be gone already.
    if (m_shortcutGuard)
        delete m_shortcutGuard.data();
}

void AltF4HotKey::setEnabled(bool enabled)
{
    // Two switch-offs and one switch-on leave m_off at 1, so the key stays off; a surplus
    // switch-on stops at 0.
    m_off = enabled ? std::max(0, m_off - 1) : m_off + 1;
    m_shortcut->setEnabled(m_off == 0);
}

void AltF4HotKey::hkAltF4KeyDown()
{
    if (m_off > 0 || !m_exit || !m_exit->isEnabled())
        return;
    if (QApplication::applicationState() != Qt::ApplicationActive && !QApplication::activeWindow())
        return;
    m_exit->trigger();
}

int ShowModalDialog(QDialog& dialog)
{
    FormsHost::current().SetAltF4Enabled(false);
    // The destructor switches the key on again even when exec() throws.
    struct On {
        ~On() { FormsHost::current().SetAltF4Enabled(true); }
    } on;
    return dialog.exec();
}
