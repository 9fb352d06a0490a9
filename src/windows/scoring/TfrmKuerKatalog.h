#pragma once

#include "forms/TfrmBasisDialogData.h"

class QLineEdit;

// "Neuer Kür-Katalog": the office makes a freestyle element catalogue of its own, element by
// element. The catalogue's id is drawn when the dialog opens, so two stations making one at the
// same time never share it; the judging-sheet editor reads KatalogID after OK. OK without a
// saved element counts as cancelled: no empty catalogue is handed to a sheet.
class TfrmKuerKatalog : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static constexpr int JobKatalog = 80;
    static const QString SqlKatalog;
    static const QString SqlNeueKatalogId;

    explicit TfrmKuerKatalog(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    int KatalogID = 0;
    // The position the next new element gets; not given back by a cancelled insert or a delete.
    int Pos = 1;

    QLineEdit* edPos() const { return m_edPos; }
    QLineEdit* edUebung() const { return m_edUebung; }

protected:
    void qryBeforeOpen() override;
    void qryAfterInsert() override;
    void qryBeforePost() override;
    void qryAfterPost() override;
    void btnOKClick() override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edPos;
    QLineEdit* m_edUebung;
};
