#pragma once

#include "forms/TfrmBasisDialogData.h"

class QLineEdit;

// "Kassenvorbereitung": the fee items the office books, with their unit price. Items 0 and 1
// come with the database and are not offered here. Opened for each use and freed afterwards;
// it sends no job.
class TfrmKassenvorbereitung : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static const QString SqlKasse;

    explicit TfrmKassenvorbereitung(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    QLineEdit* edBezeichnung() const { return m_edBezeichnung; }
    QLineEdit* edBetrag() const { return m_edBetrag; }

protected:
    void qryAfterInsert() override;
    void qryBeforePost() override;

private:
    QLineEdit* m_edBezeichnung;
    QLineEdit* m_edBetrag;
};
