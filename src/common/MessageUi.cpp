/*
 * Keeps the process-wide pointer to whoever answers message boxes and falls back to a built-in
 * answerer while it is null. A ScriptedMessageUi installs itself when constructed and puts its
 * predecessor back when destroyed, so nested ones must end in reverse order.
 */
#include "common/MessageUi.h"

#include <QAtomicPointer>

#include <cstdio>

namespace {
class DefaultMessageUi final : public MessageUi {
public:
    ModalResult show(const MessageRequest& request) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(request.caption), qPrintable(request.text));
        return request.defaultButton;
    }
};

DefaultMessageUi defaultUi;
QAtomicPointer<MessageUi> installed;
} // namespace

MessageUi& MessageUi::current()
{
    MessageUi* ui = installed.loadAcquire();
    return ui ? *ui : defaultUi;
}

MessageUi* MessageUi::install(MessageUi* ui)
{
    return installed.fetchAndStoreAcquire(ui);
}

ScriptedMessageUi::ScriptedMessageUi(std::function<ModalResult(const MessageRequest&)> answer)
    : m_answer(std::move(answer))
{
    m_previous = MessageUi::install(this);
}

ScriptedMessageUi::~ScriptedMessageUi()
{
    MessageUi::install(m_previous);
}

ModalResult ScriptedMessageUi::show(const MessageRequest& request)
{
    // Recorded before the answer is worked out, so the answer function can already find this
    // request in asked.
    asked.append(request);
    return m_answer ? m_answer(request) : request.defaultButton;
}
