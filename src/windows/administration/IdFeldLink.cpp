/*
 * Keeps one editor widget and one field of the record set's current row in step. Signals of the
 * set lead to showValue(), which copies the field into the editor, and signals of the editor lead
 * to choose(), which writes the field. m_showing keeps the two directions apart, because a list or
 * number field also signals when showValue() changes it.
 */
#include "windows/administration/IdFeldLink.h"

#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

IdFeldLink::IdFeldLink(RecordSet* set, const QString& fieldName, QComboBox* combo)
    : QObject(combo), m_set(set), m_field(fieldName), m_combo(combo)
{
    // activated comes from the user's choice alone, not from setCurrentIndex(), so the drop-down
    // needs no test of m_showing.
    connect(combo, &QComboBox::activated, this, [this](int index) { choose(m_combo->itemData(index)); });
    connectSet();
}

IdFeldLink::IdFeldLink(RecordSet* set, const QString& fieldName, QListWidget* list)
    : QObject(list), m_set(set), m_field(fieldName), m_list(list)
{
    connect(list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!m_showing && item)
            choose(item->data(Qt::UserRole));
    });
    connectSet();
}

IdFeldLink::IdFeldLink(RecordSet* set, const QString& fieldName, QSpinBox* spin)
    : QObject(spin), m_set(set), m_field(fieldName), m_spin(spin)
{
    connect(spin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_showing)
            choose(value);
    });
    connectSet();
}

QWidget* IdFeldLink::editor() const
{
    if (m_combo)
        return m_combo;
    if (m_list)
        return m_list;
    return m_spin;
}

void IdFeldLink::connectSet()
{
    connect(m_set, &RecordSet::currentChanged, this, &IdFeldLink::showValue);
    connect(m_set, &RecordSet::reset, this, &IdFeldLink::showValue);
    // Changes of other rows are skipped, as the editor shows the current row.
    connect(m_set, &RecordSet::rowChanged, this, [this](int row) {
        if (row == m_set->recNo())
            showValue();
    });
    showValue();
}

void IdFeldLink::setBound(bool bound)
{
    if (bound == m_bound)
        return;
    m_bound = bound;
    showValue();
}

void IdFeldLink::choose(const QVariant& id)
{
    // Without a row to write to, the widget already shows the new choice, so it is put back.
    if (!m_bound || !m_set->isOpen() || m_set->recNo() < 0) {
        showValue();
        return;
    }
    const bool ok = UserAction([this, &id] {
        if (!m_set->isEditing())
            m_set->edit();
        m_set->setValue(m_field, id);
    });
    if (!ok)
        showValue();
}

void IdFeldLink::showValue()
{
    m_showing = true;
    const bool onRow = m_bound && m_set->isOpen() && m_set->recNo() >= 0 && m_set->hasField(m_field);
    const QVariant value = onRow ? m_set->value(m_field) : QVariant();
    if (m_combo) {
        int index = -1;
        // Runs before the search, so that items the callback adds are found by the loop below.
        if (!value.isNull() && m_vorAnzeige)
            m_vorAnzeige(value);
        if (!value.isNull()) {
            for (int i = 0; i < m_combo->count(); ++i) {
                if (m_combo->itemData(i).toLongLong() == value.toLongLong()) {
                    index = i;
                    break;
                }
            }
        }
        m_combo->setCurrentIndex(index);
    }
    if (m_list) {
        // Deselecting first leaves nothing selected when the value is null or no item carries it.
        m_list->setCurrentRow(-1);
        for (int i = 0; i < m_list->count() && !value.isNull(); ++i) {
            if (m_list->item(i)->data(Qt::UserRole).toLongLong() == value.toLongLong()) {
                m_list->setCurrentRow(i);
                break;
            }
        }
    }
    if (m_spin) {
        if (value.isNull())
            m_spin->clear();
        else
            m_spin->setValue(value.toInt());
    }
    m_showing = false;
}
