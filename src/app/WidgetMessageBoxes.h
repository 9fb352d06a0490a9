#pragma once

#include "MessageUi.h"

// Message boxes on the screen: a QMessageBox per request, with the request's buttons, default and
// escape button.
class WidgetMessageBoxes : public MessageUi {
public:
    ModalResult show(const MessageRequest& request) override;
};
