#pragma once

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeEdit>

// A date or a time is typed as in any such box: each digit goes into the part (day, month, year,
// hour, minute) where the cursor stands, replacing it, and a full part moves on to the next,
// wherever the box was clicked. Qt's own box takes no digit at a part that is already full, so a
// person who clicks into "00:00" and types "0930" changes nothing. An empty date box starts from
// today, so that the first digit has a date to go into; without that, typed digits make a text no
// date can be read from, and Tab cannot leave.
template <class Edit> class PartTypedEdit : public Edit {
public:
    using Edit::Edit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const QString t = e->text();
        const bool digit = t.size() == 1 && t.front().isDigit() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (digit) {
            if (!this->specialValueText().isEmpty() && this->date() == this->minimumDate()) {
                this->setDate(QDate::currentDate());
                this->setSelectedSection(this->sectionAt(0));
            }
            else if (this->lineEdit()->cursorPosition() != m_afterDigit) {
                // Not in the middle of typing a part: the digit starts the part anew.
                this->setSelectedSection(this->currentSection());
            }
        }
        Edit::keyPressEvent(e);
        m_afterDigit = digit ? this->lineEdit()->cursorPosition() : -1;
    }

private:
    int m_afterDigit = -1;
};

using DayEdit = PartTypedEdit<QDateEdit>;
using TimeOfDayEdit = PartTypedEdit<QTimeEdit>;
