#pragma once

#include "administration/Zahlungsaufstellung.h"
#include "common/Money.h"
#include "forms/TfrmBasisDialog.h"

#include <QMap>

class QLineEdit;
class QSpinBox;

// The payment breakdown "Zahlungsaufstellung" of one participant: per fee item the unit price,
// a quantity and the amount due, which the user may overwrite. It works on the caller's fee
// transaction and commits nothing: "&OK" writes the fee rows and leaves their total in Summe;
// "&Abbruch" (also Esc and closing the window) undoes what this call changed, and only that.
//
// The participants window calls it so:
//
//     TfrmKasse dlg(this, feeTransaction, datenId); // starts feeTransaction when needed
//     if (dlg.exec() == QDialog::Accepted)
//         qry()->setValue("ZUZAHLEN", dlg.Summe.toDouble());
//
// and commits or rolls back feeTransaction with the participant row. The constructor raises
// DatabaseError when the fee rows cannot be read (the caller's UserAction shows it).
class TfrmKasse : public TfrmBasisDialog {
    Q_OBJECT
public:
    static constexpr int RowHeight = 24;
    static constexpr int Top = 8;

    TfrmKasse(QWidget* owner, QuerySource* transaction, qint64 datenId);
    ~TfrmKasse() override;

    // The total of the participant's amounts after OK.
    Money Summe;

    QSpinBox* sped(int kassenId) const;
    QLineEdit* ed(int kassenId) const;
    const Zahlungsaufstellung& Aufstellung() const { return m_aufstellung; }

protected:
    void btnOKClick() override;
    void reject() override;

private:
    void spedPropertiesChange(int kassenId);

    Zahlungsaufstellung m_aufstellung;
    QMap<int, QSpinBox*> m_speds;
    QMap<int, QLineEdit*> m_eds;
};
