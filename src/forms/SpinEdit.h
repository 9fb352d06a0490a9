#pragma once

#include <QSpinBox>

class QLineEdit;

// A whole-number spin edit for a data-bound input: the arrow keys, Page Up/Down and the buttons
// step the value, digits are typed as in any edit. A typed fraction ("2,5") stays in the edit as
// typed, so that the window that stores it can refuse it with its message instead of the edit
// silently dropping the separator (which turns "2,5" into 25). An empty edit means no value.
// The mouse wheel steps only while the edit has the focus, so scrolling a panel over it changes
// nothing.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The edit inside, for the text the user typed and its selection.
    QLineEdit* editor() const { return lineEdit(); }
    // Shows no value (a field that is empty); the next step starts from the minimum.
    void showEmpty();
    // Shows value without telling anyone (the stored value of the current row).
    void showValue(int value);

    void stepBy(int steps) override;

signals:
    // The user stepped the value (keys, buttons or wheel); the edit shows the new value.
    void stepped();

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void wheelEvent(QWheelEvent* event) override;
};
