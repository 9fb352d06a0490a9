#include "forms/DataFieldLink.h"

#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

DataFieldLink::DataFieldLink(RecordSet* set, const QString& fieldName, QLineEdit* edit)
    : QObject(edit), m_set(set), m_field(fieldName), m_edit(edit)
{
    connect(edit, &QLineEdit::textEdited, this, [this] {
        if (!beginEdit())
            showValue();
        else
            m_dirty = true;
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] { store(); });
    connectSet();
}

DataFieldLink::DataFieldLink(RecordSet* set, const QString& fieldName, QComboBox* combo)
    : QObject(combo), m_set(set), m_field(fieldName), m_combo(combo)
{
    connect(combo, &QComboBox::currentTextChanged, this, [this] {
        if (m_showing || m_listChanging > 0)
            return;
        if (!beginEdit()) {
            showValue();
            return;
        }
        m_dirty = true;
        // A choice from the list is taken at once; typed text when the box is left.
        if (!m_combo->isEditable() || !m_combo->hasFocus())
            store();
    });
    if (combo->isEditable() && combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this] { store(); });
    // Filling or emptying the list moves the box to another item by itself: that is no choice of
    // the user's and never changes the record; the row's value is shown again afterwards.
    const QAbstractItemModel* list = combo->model();
    const auto listChanges = [this] { ++m_listChanging; };
    const auto listChanged = [this] {
        if (--m_listChanging == 0 && !m_dirty)
            showValue();
    };
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this, listChanges);
    connect(list, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, listChanges);
    connect(list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, listChanges);
    connect(list, &QAbstractItemModel::modelReset, this, listChanged);
    connectSet();
}

DataFieldLink::DataFieldLink(RecordSet* set, const QString& fieldName, QCheckBox* box,
                             const QString& checkedValue, const QString& uncheckedValue)
    : QObject(box), m_set(set), m_field(fieldName), m_box(box), m_checked(checkedValue),
      m_unchecked(uncheckedValue)
{
    connect(box, &QCheckBox::toggled, this, [this] {
        if (m_showing)
            return;
        if (!beginEdit()) {
            showValue();
            return;
        }
        m_dirty = true;
        store();
    });
    connectSet();
}

QWidget* DataFieldLink::editor() const
{
    if (m_edit)
        return m_edit;
    if (m_combo)
        return m_combo;
    return m_box;
}

void DataFieldLink::connectSet()
{
    m_set->addPendingInput(this, [this] { return store(); });
    connect(m_set, &RecordSet::currentChanged, this, &DataFieldLink::showValue);
    connect(m_set, &RecordSet::reset, this, &DataFieldLink::showValue);
    connect(m_set, &RecordSet::rowChanged, this, [this](int row) {
        if (row == m_set->recNo() && !m_dirty)
            showValue();
    });
    connect(m_set, &RecordSet::stateChanged, this, [this] {
        if (!m_set->isEditing())
            m_dirty = false;
        if (QWidget* w = editor(); w && m_managesEnabled)
            w->setEnabled(m_set->isOpen());
    });
    showValue();
}

void DataFieldLink::setBound(bool bound)
{
    if (bound == m_bound)
        return;
    m_bound = bound;
    showValue();
}

bool DataFieldLink::beginEdit()
{
    if (!m_bound || !m_set->isOpen())
        return false;
    if (m_set->isEditing())
        return true;
    return UserAction([this] { m_set->edit(); });
}

void DataFieldLink::showValue()
{
    m_showing = true;
    const bool onRow = m_bound && m_set->isOpen() && m_set->recNo() >= 0 && m_set->hasField(m_field);
    const QString text = onRow ? m_set->field(m_field).editText(m_set->value(m_field)) : QString();
    if (m_edit)
        m_edit->setText(text);
    if (m_combo && m_combo->isEditable())
        m_combo->setCurrentText(text);
    else if (m_combo)
        m_combo->setCurrentIndex(m_combo->findText(text)); // a value the list lacks shows no item
    if (m_box)
        m_box->setChecked(onRow && m_set->value(m_field).toString() == m_checked);
    m_dirty = false;
    m_showing = false;
}

bool DataFieldLink::store()
{
    // The message of a refused text takes the focus from the editor, which would store (and
    // refuse) the same text again while the first message is still open.
    if (m_storing)
        return false;
    if (!m_dirty || !m_bound || !m_set->isEditing())
        return true;
    m_storing = true;
    struct Ende {
        bool& flag;
        ~Ende() { flag = false; }
    } ende{m_storing};
    QString text;
    if (m_edit)
        text = m_edit->text();
    if (m_combo)
        text = m_combo->currentText();
    if (m_box)
        text = m_box->isChecked() ? m_checked : m_unchecked;
    const bool ok = UserAction([this, &text] { m_set->setText(m_field, text); });
    if (ok && m_edit) {
        // The edit shows what the field took, in its own format: "1.250" typed into an amount
        // reads "1.250,00" once it is stored.
        showValue();
    }
    if (ok)
        m_dirty = false;
    return ok;
}
