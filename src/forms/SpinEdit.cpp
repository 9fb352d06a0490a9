#include "forms/SpinEdit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignRight);
    setGroupSeparatorShown(false);
    // The value follows the text only when the edit is left or stepped: while a fraction waits
    // for its refusal the edit keeps the value it had.
    setKeyboardTracking(false);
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

namespace {
// A number with a decimal separator: kept as typed, for the owner to refuse.
bool IstBruch(const QString& text)
{
    static const QRegularExpression bruch(QStringLiteral("^\\s*-?\\d*[.,]\\d*\\s*$"));
    return bruch.match(text).hasMatch();
}
} // namespace

QValidator::State SpinEdit::validate(QString& text, int& pos) const
{
    if (IstBruch(text))
        return QValidator::Intermediate;
    return QSpinBox::validate(text, pos);
}

void SpinEdit::fixup(QString& input) const
{
    // The spin box would take a separator for a thousands separator and make 25 of "2,5"; the
    // edit shows its last valid value instead until the owner has refused the text.
    if (IstBruch(input))
        return;
    QSpinBox::fixup(input);
}

void SpinEdit::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QSpinBox::wheelEvent(event);
}
