#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Modal results as the message boxes return them.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MessageIcon { Information, Error, Warning, Question };

// One message box as the logic asks for it: the text already has its line breaks expanded.
struct MessageRequest {
    MessageIcon icon = MessageIcon::Information;
    QString caption;
    QString text;
    QList<ModalResult> buttons; // in the order shown
    QStringList buttonCaptions; // same length as buttons
    ModalResult defaultButton = mrOk;
    ModalResult escapeButton = mrOk;
};

// The seam between logic and the screen. The window layer installs an implementation that shows
// a real dialog; without one (tools, tests) the box is answered with its default button and
// written to standard error. Tests install a scripted answerer.
class MessageUi {
public:
    virtual ~MessageUi() = default;
    virtual ModalResult show(const MessageRequest& request) = 0;

    static MessageUi& current();
    // Installs ui (not owned); nullptr restores the default. Returns the previous one.
    static MessageUi* install(MessageUi* ui);
};

// Answers every box with a fixed function and keeps what was asked, for tests.
class ScriptedMessageUi : public MessageUi {
public:
    explicit ScriptedMessageUi(std::function<ModalResult(const MessageRequest&)> answer = {});
    ~ScriptedMessageUi() override;
    ModalResult show(const MessageRequest& request) override;

    QList<MessageRequest> asked;

private:
    std::function<ModalResult(const MessageRequest&)> m_answer;
    MessageUi* m_previous = nullptr;
};
