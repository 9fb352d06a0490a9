#include "forms/AltF4HotKey.h"
#include "forms/NullFormsHost.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// The main window's part: the hot key follows the data module's switch.
class HotKeyHost : public InstalledNullFormsHost {
public:
    explicit HotKeyHost(AltF4HotKey& key) : m_key(key) {}
    void SetAltF4Enabled(bool enabled) override { m_key.setEnabled(enabled); }

private:
    AltF4HotKey& m_key;
};
} // namespace

TEST(AltF4HotKey, EndsTheProgramButNotWhileAModalDataDialogIsShown)
{
    QMainWindow main;
    QAction miBeenden(QStringLiteral("&Beenden"));
    int exits = 0;
    QObject::connect(&miBeenden, &QAction::triggered, [&exits] { ++exits; });
    AltF4HotKey hotKey(&main, &miBeenden);
    HotKeyHost host(hotKey);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    QTest::keyClick(&main, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(exits, 1);

    miBeenden.setEnabled(false); // e.g. while a tournament file is saved
    QTest::keyClick(&main, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(exits, 1);
    miBeenden.setEnabled(true);

    QDialog dialog(&main);
    bool enabledMeanwhile = true;
    QTimer::singleShot(0, &dialog, [&] {
        enabledMeanwhile = hotKey.isEnabled();
        hotKey.hkAltF4KeyDown(); // the key arrives while the dialog is up
        dialog.reject();
    });
    ShowModalDialog(dialog);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(hotKey.isEnabled());
}
