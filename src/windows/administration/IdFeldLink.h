#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;
class QListWidget;
class QSpinBox;
class QWidget;
class RecordSet;

// Binds a choice to a whole-number field of a record set's current row: a drop-down list or a
// fixed list whose items carry the id they stand for (Qt::UserRole), or a number field. A choice
// of the user starts the row's edit (and its lock) and writes the id; when the edit cannot start
// the editor shows the stored value again. Like DataFieldLink it can be unbound, and then shows
// nothing.
class IdFeldLink : public QObject {
    Q_OBJECT
public:
    IdFeldLink(RecordSet* set, const QString& fieldName, QComboBox* combo);
    IdFeldLink(RecordSet* set, const QString& fieldName, QListWidget* list);
    IdFeldLink(RecordSet* set, const QString& fieldName, QSpinBox* spin);

    QString fieldName() const { return m_field; }
    QWidget* editor() const;
    void showValue();
    void setBound(bool bound);
    bool isBound() const { return m_bound; }
    // Called with a drop-down's value before it is shown, for a list that reads its items only
    // when they are needed.
    void setVorAnzeige(std::function<void(const QVariant&)> vorAnzeige)
    {
        m_vorAnzeige = std::move(vorAnzeige);
    }

private:
    void connectSet();
    void choose(const QVariant& id);

    RecordSet* m_set;
    QString m_field;
    QPointer<QComboBox> m_combo;
    QPointer<QListWidget> m_list;
    QPointer<QSpinBox> m_spin;
    bool m_showing = false;
    bool m_bound = true;
    std::function<void(const QVariant&)> m_vorAnzeige;
};
