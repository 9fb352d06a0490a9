/*
 * Turns a MessageRequest into one modal QMessageBox and translates the clicked button back into
 * the caller's ModalResult.
 */
#include "WidgetMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

ModalResult WidgetMessageBoxes::show(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    switch (request.icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(request.caption);
    QString text = request.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setText(text);
    // All buttons get AcceptRole, so the role cannot tell them apart; the button's pointer is the
    // key to its result instead.
    QHash<QAbstractButton*, ModalResult> results;
    for (int i = 0; i < request.buttons.size(); ++i) {
        QPushButton* b = box.addButton(request.buttonCaptions.value(i), QMessageBox::AcceptRole);
        results.insert(b, request.buttons[i]);
        if (request.buttons[i] == request.defaultButton)
            box.setDefaultButton(b);
        if (request.buttons[i] == request.escapeButton)
            box.setEscapeButton(b);
    }
    box.exec();
    // A box that ends without a clicked button from the table counts as the escape button, so the
    // caller gets a result from its own request.
    return results.value(box.clickedButton(), request.escapeButton);
}
