#pragma once

#include "forms/TfrmBasisDialogData.h"
#include "windows/scoring/RangfolgenRechner.h"

// "Rangfolgen auswählen": the final rankings, all chosen at first, for the result printouts. OK
// brings every chosen ranking up to date (each in a transaction of its own) and hands their ids
// to the caller as IDs, "(7,12)", to append to its result queries.
class TfrmRangfolgenAuswahl : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static const QString SqlRangfolgen;

    explicit TfrmRangfolgenAuswahl(RangfolgenListeRechner rechner, QWidget* parent = nullptr,
                                   std::unique_ptr<QuerySource> transaction = {});
    ~TfrmRangfolgenAuswahl() override;

    // After OK: the chosen ranking ids, "(" + ids joined by "," + ")".
    QString IDs;
    // The chosen ranking ids, in the order they were chosen.
    QList<int> Gewaehlt() const;

    // "(7,12)": built from the numbers alone, so it is safe to append to SQL.
    static QString IdListe(const QList<int>& ids);

protected:
    void btnOKClick() override;

private:
    void auswahlGeaendert();

    RangfolgenListeRechner m_rechner;
    QList<int> m_reihenfolge; // the chosen rows' ids, in the order chosen
    QMetaObject::Connection m_auswahl;
};
