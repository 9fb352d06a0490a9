#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class RecordSet;

// Binds an editor to a field of a record set's current row (the data-aware edits, combo boxes
// and check boxes of the windows). The first key stroke starts the row's edit, and with it the
// row lock: when the row is locked elsewhere the edit does not start and the editor shows the
// stored value again. The typed text goes into the field when the editor is left, Enter is
// pressed or the row is posted; a text the field cannot take is refused with its message.
class DataFieldLink : public QObject {
    Q_OBJECT
public:
    DataFieldLink(RecordSet* set, const QString& fieldName, QLineEdit* edit);
    DataFieldLink(RecordSet* set, const QString& fieldName, QComboBox* combo);
    // checkedValue / uncheckedValue: what the field stores ("1" / "0").
    DataFieldLink(RecordSet* set, const QString& fieldName, QCheckBox* box,
                  const QString& checkedValue = QStringLiteral("1"),
                  const QString& uncheckedValue = QStringLiteral("0"));

    QString fieldName() const { return m_field; }
    QWidget* editor() const;
    // Shows the current row's value.
    void showValue();
    // Writes the editor's text into the field (the editor is left); false when refused.
    bool store();
    // An unbound editor shows nothing and starts no edit (a panel whose record does not apply
    // to the current selection).
    void setBound(bool bound);
    bool isBound() const { return m_bound; }
    // Whether the link enables its editor while the set is open; windows that decide the
    // enabling themselves switch it off.
    void setManagesEnabled(bool manages) { m_managesEnabled = manages; }

private:
    void connectSet();
    bool beginEdit();

    RecordSet* m_set;
    QString m_field;
    QPointer<QLineEdit> m_edit;
    QPointer<QComboBox> m_combo;
    QPointer<QCheckBox> m_box;
    QString m_checked, m_unchecked;
    bool m_showing = false;
    int m_listChanging = 0; // inside a change of a combo box's list
    bool m_dirty = false;
    bool m_storing = false;
    bool m_bound = true;
    bool m_managesEnabled = true;
};
