#pragma once

#include "TfrmBasisDialogData.h"

// The horse list "Pferdeliste": a data dialog over PFERDE with its grid of the horses. One
// instance lives from the program's start to its end; the participants window uses it in
// select mode to pick an entry's horse.
class TfrmPferde : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static const QString SqlPferde;
    static const QString SqlMaxKopfnummer;

    explicit TfrmPferde(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    // The club a new horse receives (set by the caller).
    QString Verein;
    // The horse shown again after a cancel: the caller's current one, then the last saved one.
    qint64 ID = 0;

    // Each activation: the list is read again, nothing counts as changed yet, and the
    // administration's table options apply to the grid.
    void FormActivate();

protected:
    void qryAfterInsert() override;
    void qryBeforePost() override;
    void qryAfterPost() override;
    void qryAfterCancel() override;
    void viewCellDblClick() override;
    bool event(QEvent* event) override;
};
