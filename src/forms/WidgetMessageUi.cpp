#include "forms/WidgetMessageUi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {
QMessageBox::Icon iconOf(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(ModalResult r)
{
    switch (r) {
    case mrYes:
        return QMessageBox::YesRole;
    case mrNo:
        return QMessageBox::NoRole;
    case mrCancel:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::AcceptRole;
    }
}

// The arrow cursor while a modal box or dialog is up; the caller's cursor comes back after.
struct ArrowCursor {
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};
} // namespace

ModalResult WidgetMessageUi::show(const MessageRequest& request)
{
    QMessageBox box(iconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QList<QPair<QAbstractButton*, ModalResult>> buttons;
    for (qsizetype i = 0; i < request.buttons.size(); ++i) {
        const ModalResult r = request.buttons[i];
        QPushButton* b = box.addButton(request.buttonCaptions.value(i), roleOf(r));
        // What the button answers, for whoever reads the box from outside (a test at the desk).
        b->setProperty("modalResult", int(r));
        buttons.append({b, r});
        if (r == request.defaultButton)
            box.setDefaultButton(b);
        if (r == request.escapeButton)
            box.setEscapeButton(b);
    }
    {
        ArrowCursor arrow;
        box.exec();
    }
    for (const auto& [button, result] : buttons) {
        if (button == box.clickedButton())
            return result;
    }
    // Closed by the window manager: the same as Escape.
    return request.escapeButton;
}

int ShowDialogModal(QDialog* dialog)
{
    std::unique_ptr<QDialog> owned(dialog);
    ArrowCursor arrow;
    return owned->exec();
}
