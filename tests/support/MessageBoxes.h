#pragma once

#include "common/MessageUi.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMessageBox;

// The program's message boxes as a person meets them: every box is a real modal window on the
// desktop; once the window manager has given it the focus it is read, kept in asked, and answered
// by a click on the button that answer chooses (its default button without one). Two boxes open at
// once, and a box that never gets the focus, fail the running test.
class MessageBoxes : public QObject {
public:
    explicit MessageBoxes(std::function<ModalResult(const MessageRequest&)> answer = {});
    ~MessageBoxes() override;

    QList<MessageRequest> asked;

private:
    void look();
    void answer(QMessageBox* box);

    std::function<ModalResult(const MessageRequest&)> m_answer;
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_answered;
    QPointer<QMessageBox> m_waiting;
    qint64 m_waitingSince = 0;
    QList<QPair<QPointer<QMessageBox>, QPointer<QMessageBox>>> m_reportedPairs;
    bool m_busy = false;
    MessageUi* m_previous = nullptr;
};
