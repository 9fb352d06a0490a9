#pragma once

#include "common/MessageUi.h"

class QDialog;

// The message boxes on the screen: a QMessageBox with the request's icon, caption, buttons,
// default and escape button, shown with the arrow cursor even while the caller shows an
// hourglass. The main program installs one for its whole run.
class WidgetMessageUi : public MessageUi {
public:
    ModalResult show(const MessageRequest& request) override;
};

// Shows the dialog modally with the arrow cursor, restores the previous cursor, frees the
// dialog and returns its result.
int ShowDialogModal(QDialog* dialog);
