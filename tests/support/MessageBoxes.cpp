#include "MessageBoxes.h"

#include "Desktop.h"
#include "forms/WidgetMessageUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// The boxes of the program on the screen, as the program itself shows them.
WidgetMessageUi& screenBoxes()
{
    static WidgetMessageUi boxes;
    return boxes;
}

MessageIcon iconOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return MessageIcon::Error;
    case QMessageBox::Warning:
        return MessageIcon::Warning;
    case QMessageBox::Question:
        return MessageIcon::Question;
    default:
        return MessageIcon::Information;
    }
}

ModalResult resultOf(const QAbstractButton* b)
{
    const QVariant r = b ? b->property("modalResult") : QVariant();
    return r.isValid() ? ModalResult(r.toInt()) : mrNone;
}

// The box as the program asked for it, read off the screen.
MessageRequest read(QMessageBox* box)
{
    MessageRequest r;
    r.icon = iconOf(box->icon());
    r.caption = box->windowTitle();
    r.text = box->text();
    for (QAbstractButton* b : box->buttons()) {
        r.buttons << resultOf(b);
        r.buttonCaptions << b->text();
    }
    r.defaultButton = resultOf(box->defaultButton());
    r.escapeButton = resultOf(box->escapeButton());
    return r;
}

std::string shortText(const QMessageBox* box)
{
    return box ? box->text().left(120).toStdString() : std::string("?");
}
} // namespace

MessageBoxes::MessageBoxes(std::function<ModalResult(const MessageRequest&)> answer)
    : m_answer(std::move(answer))
{
    m_previous = MessageUi::install(&screenBoxes());
    m_timer.setInterval(15);
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxes::look);
    m_timer.start();
}

MessageBoxes::~MessageBoxes()
{
    MessageUi::install(m_previous);
}

void MessageBoxes::look()
{
    if (m_busy)
        return;
    QList<QMessageBox*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            shown << box;
    // A person never sees two boxes at once: the program asked twice for one thing.
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const bool known =
                std::any_of(m_reportedPairs.begin(), m_reportedPairs.end(), [&](const auto& p) {
                    return (p.first == shown[i] && p.second == shown[j]) ||
                           (p.first == shown[j] && p.second == shown[i]);
                });
            if (known)
                continue;
            m_reportedPairs.append(
                qMakePair(QPointer<QMessageBox>(shown[i]), QPointer<QMessageBox>(shown[j])));
            ADD_FAILURE() << "Two message boxes are open at once:\n  " << shortText(shown[i]) << "\n  "
                          << shortText(shown[j]);
        }
    }
    // The box to answer is the one in front: the modal window the person can reach.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || m_answered.contains(box))
        return;
    if (QApplication::activeWindow() != box) {
        // The window manager gives a new window the focus a moment after it is shown.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (m_waiting != box) {
            m_waiting = box;
            m_waitingSince = now;
            return;
        }
        if (now - m_waitingSince < 5000)
            return;
        // Answered all the same, so that the test goes on and shows what else went wrong.
        ADD_FAILURE() << "The message box did not take the focus: " << shortText(box);
    }
    answer(box);
}

void MessageBoxes::answer(QMessageBox* box)
{
    m_busy = true;
    m_answered << box;
    const MessageRequest request = read(box);
    asked << request;
    const ModalResult wanted = m_answer ? m_answer(request) : request.defaultButton;
    QAbstractButton* button = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (resultOf(b) == wanted)
            button = b;
    // A box with one button leaves nothing to choose: a blanket answer ("yes to every question")
    // also closes the notes in between.
    if (!button && box->buttons().size() == 1)
        button = box->buttons().first();
    if (!button) {
        ADD_FAILURE() << "The message box has no button for the answer " << int(wanted) << ": "
                      << shortText(box);
        button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
    }
    // The click may run the program on (the box's exec returns inside it); the flag keeps this
    // watch from looking at boxes meanwhile only while it clicks.
    m_busy = false;
    if (button)
        Desktop::Click(button);
}
