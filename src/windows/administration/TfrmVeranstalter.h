#pragma once

#include "data/RefreshRegistry.h"
#include "forms/TfrmBasisDialogData.h"

class QDateEdit;
class QLineEdit;

// "Veranstalterdaten": the one row of CONF, who organises the event, its number, venue and
// days, and the date text that printouts and the status line show. Edits the existing row
// only. After OK the caller shows organiser and date text in the status line and tells the
// stations (JobVeranstalter).
class TfrmVeranstalter : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static constexpr int JobVeranstalter = DataJob::Veranstalter;
    static const QString SqlConf;
    static const QString SqlVerein;
    static const QString SqlAnsprechpartner;

    explicit TfrmVeranstalter(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    QLineEdit* edit(const QString& field) const;
    QDateEdit* dbedDatumVon() const { return m_von; }
    QDateEdit* dbedDatumBis() const { return m_bis; }

    // Leaving a date editor: the date text and the year follow the two days.
    void dbedDatumExit();
    // Leaving the club number: organiser and contact person from the federation's base data.
    void dbedVereinsnummerExit();

protected:
    void btnOKClick() override;

private:
    void storeDate(QDateEdit* editor, const QString& field);
    void showDates();

    QDateEdit* m_von;
    QDateEdit* m_bis;
    bool m_showingDates = false;
};
