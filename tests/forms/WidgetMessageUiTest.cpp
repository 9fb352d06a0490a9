/*
 * Drives the message boxes through the global ask and show functions and checks caption, text,
 * buttons, default button, cursor and result of each. A box blocks its caller, so answerWith
 * queues a zero timer beforehand; the box's own event loop runs it, which fills the shared Seen
 * and presses the key that lets the call return.
 */
#include "forms/WidgetMessageUi.h"
#include "common/CommonRoutines.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct Seen {
    QString title, text;
    QStringList buttons;
    QString defaultButton;
    Qt::CursorShape cursor = Qt::BlankCursor;
};

// Answers the next message box with a key once it is on the screen, noting what it showed.
void answerWith(int key, Seen& seen)
{
    // The lambda writes through a reference, so seen has to live until the timer has run; the test
    // keeps it in the same scope as the blocking call.
    QTimer::singleShot(0, [key, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.cursor =
            QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BlankCursor;
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
}

struct Installed {
    WidgetMessageUi ui;
    MessageUi* previous;
    // ui is declared before previous and thus exists when its address is installed; the destructor
    // puts back what was registered before.
    Installed() : previous(MessageUi::install(&ui)) {}
    ~Installed() { MessageUi::install(previous); }
};
} // namespace

TEST(WidgetMessageUi, BoxesShowTheirCaptionsButtonsAndKeysAnswerAsTheSystemExpects)
{
    Installed installed;
    // The box must show an arrow although its caller has set a wait cursor, and must give that
    // cursor back afterwards.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const struct {
        ModalResult (*ask)(const QString&);
        int key;
        const char* title;
        QStringList buttons;
        const char* def;
        ModalResult result;
    } cases[] = {
        {&AskWarningYesNoDefaultNo, Qt::Key_Return, "Achtung", {"&Ja", "&Nein"}, "&Nein", mrNo},
        {&AskYesNo, Qt::Key_Return, "Bitte bestätigen", {"&Ja", "&Nein"}, "&Ja", mrYes},
        {&AskYesNo, Qt::Key_Escape, "Bitte bestätigen", {"&Ja", "&Nein"}, "&Ja", mrNo},
        {&AskYesNoCancel, Qt::Key_Escape, "Bitte bestätigen", {"&Ja", "&Nein", "&Abbruch"}, "&Ja", mrCancel},
        {&ShowError, Qt::Key_Escape, "Fehler", {"OK"}, "OK", mrOk},
        {&ShowInfo, Qt::Key_Return, "Info", {"OK"}, "OK", mrOk},
    };
    for (const auto& c : cases) {
        Seen seen;
        answerWith(c.key, seen);
        EXPECT_EQ(c.ask(QStringLiteral("Zeile 1||Zeile 2")), c.result) << c.title;
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.text, QStringLiteral("Zeile 1\r\nZeile 2"));
        // Sorting both lists fixes which buttons a box has, not the order in which it returns
        // them.
        QStringList sorted = seen.buttons;
        QStringList expected = c.buttons;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(sorted, expected) << c.title;
        EXPECT_EQ(seen.defaultButton, QString::fromUtf8(c.def)) << c.title;
        EXPECT_EQ(seen.cursor, Qt::ArrowCursor);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor); // the caller's again
    }
    QApplication::restoreOverrideCursor();
}
