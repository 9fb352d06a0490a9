#pragma once

#include "windows/administration/TfrmStammdatenDlg.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The horse list "Pferdeliste": a data dialog over PFERDE with its grid of the horses, the
// details of the current horse, and the actions on all horses (head numbers given anew, every
// horse a year older). One instance lives from the program's start to its end; the participants
// window uses it in select mode to pick an entry's horse.
class TfrmPferde : public TfrmStammdatenDlg {
    Q_OBJECT
public:
    static const QString SqlPferde;
    static const QString msgKopfnummern;
    static const QString msgAlterErhoehen;

    explicit TfrmPferde(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    QLineEdit* edKopfnummer() const { return m_edKopfnummer; }
    QLineEdit* edName() const { return m_edName; }
    QLineEdit* edEintragungsnr() const { return m_edEintragungsnr; }
    QLineEdit* edVerein() const { return m_edVerein; }
    QLineEdit* edAlter() const { return m_edAlter; }
    QComboBox* cbGeschlecht() const { return m_cbGeschlecht; }
    QComboBox* cbFarbe() const { return m_cbFarbe; }
    QCheckBox* chbErsatz() const { return m_chbErsatz; }
    QPushButton* btnSortieren() const { return m_btnSortieren; }
    QPushButton* btnAlterErhoehen() const { return m_btnAlterErhoehen; }

    // "Kopfnummern neu vergeben": after the warning, the sort options decide the order.
    void btnSortierenClick();
    // "Alter um ein Jahr erhöhen".
    void btnAlterErhoehenClick();

protected:
    void qryAfterInsert() override;

private:
    QLineEdit* m_edKopfnummer;
    QLineEdit* m_edName;
    QLineEdit* m_edEintragungsnr;
    QLineEdit* m_edVerein;
    QLineEdit* m_edBesitzer;
    QLineEdit* m_edAlter;
    QComboBox* m_cbGeschlecht;
    QComboBox* m_cbFarbe;
    QCheckBox* m_chbErsatz;
    QLineEdit* m_edLandesverband;
    QPushButton* m_btnSortieren;
    QPushButton* m_btnAlterErhoehen;
};
