#include "SpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignRight);
    setGroupSeparatorShown(false);
}

void SpinEdit::showEmpty()
{
    const QSignalBlocker blocker(this);
    setValue(minimum());
    clear();
}

void SpinEdit::showValue(int value)
{
    const QSignalBlocker blocker(this);
    setValue(value);
    // The same value again leaves a text typed meanwhile in place.
    lineEdit()->setText(textFromValue(this->value()));
}

void SpinEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    // An empty edit counts as the minimum, so the first step up from nothing gives one more.
    if (lineEdit()->text().trimmed().isEmpty())
        lineEdit()->setText(textFromValue(minimum()));
    QSpinBox::stepBy(steps);
    emit stepped();
}

QValidator::State SpinEdit::validate(QString& text, int& pos) const
{
    // A number with a decimal separator is kept as typed, for the owner to refuse.
    static const QRegularExpression bruch(QStringLiteral("^\\s*-?\\d*[.,]\\d*\\s*$"));
    if (bruch.match(text).hasMatch())
        return QValidator::Intermediate;
    return QSpinBox::validate(text, pos);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QSpinBox::wheelEvent(event);
}
