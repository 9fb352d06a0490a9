#pragma once

#include "forms/QuerySource.h"
#include "forms/TfrmBasisDialog.h"

#include <QList>

#include <memory>

class DataGrid;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QLabel;
class RecordSet;

// "Bitte wählen Sie die Prüfungen für die Starterliste": the competitions of one kind for a new
// start list, the start letter and the day. "&OK" needs at least one competition.
class TfrmStartfolgenVorauswahl : public TfrmBasisDialog {
    Q_OBJECT
public:
    TfrmStartfolgenVorauswahl(QWidget* owner, int par_nPruefungsart,
                              std::unique_ptr<QuerySource> transaction = {});
    ~TfrmStartfolgenVorauswahl() override;

    QComboBox* cbDatum() const { return m_cbDatum; }
    QComboBox* cbAnfangsbuchstabe() const { return m_cbAnfangsbuchstabe; }
    DataGrid* grid() const { return m_grid; }
    RecordSet* qry() const { return m_qry; }
    QRadioButton* rbAlle() const { return m_rbAlle; }
    QRadioButton* rbNurUngeplant() const { return m_rbNurUngeplant; }

    // The ids of the chosen competitions in the order they were chosen.
    QList<int> Auswahl() const;

protected:
    void btnOKClick() override;

private:
    void qryOeffnen();
    void viewSelectionChanged();

    int nPruefungsart;
    std::unique_ptr<QuerySource> m_transaction;
    RecordSet* m_qry;
    DataGrid* m_grid;
    QComboBox* m_cbDatum;
    QComboBox* m_cbAnfangsbuchstabe;
    QRadioButton* m_rbAlle;
    QRadioButton* m_rbNurUngeplant;
};

// "Pause einfügen": the length of a pause in minutes. The length typed last for a pause is
// offered again.
class TfrmStartfolgenPause : public TfrmBasisDialog {
    Q_OBJECT
public:
    explicit TfrmStartfolgenPause(QWidget* parent = nullptr);
    QSpinBox* spedDauer() const { return m_spedDauer; }
    int Dauer() const;

protected:
    // letzteDauer: the length this kind of row remembers.
    TfrmStartfolgenPause(QWidget* parent, int& letzteDauer);
    void btnOKClick() override;
    QLabel* m_lblFrage;

private:
    QSpinBox* m_spedDauer;
    int& m_letzteDauer;
    static inline int s_letztePause = 30;
};

// "Siegerehrung einfügen": the same for a prize-giving ceremony, which remembers its own length.
class TfrmStartfolgenEhrung : public TfrmStartfolgenPause {
    Q_OBJECT
public:
    explicit TfrmStartfolgenEhrung(QWidget* parent = nullptr);

private:
    static inline int s_letzteEhrung = 30;
};
