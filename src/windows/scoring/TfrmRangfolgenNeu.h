#pragma once

#include "forms/TfrmBasisDlg.h"
#include "scoring/RankingWizardRules.h"
#include "windows/scoring/RangfolgenRechner.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

// "Neue Rangfolge erstellen": the wizard in which a ranking is made. Page 1 the kind and whether
// the ranking is final, page 2 the competitions, page 3 the classes, genders, title, divisions and
// parts; "&Fertig" has the database make the ranking and calculates it at once, all in the
// definition dialog's transaction, so the ranking stays or goes with that dialog.
class TfrmRangfolgenNeu : public TfrmBasisDlg {
    Q_OBJECT
public:
    TfrmRangfolgenNeu(Transaction& transaction, RangfolgenRechner rechner, QWidget* parent = nullptr);

    // The new ranking after OK.
    int FolgenID = 0;

    int Seite() const; // 0 .. 2
    bool WeiterMoeglich() const;

    QButtonGroup* rgArt() const { return m_rgArt; }
    QButtonGroup* rgTemp() const { return m_rgTemp; }
    QTableWidget* grdPruefungen() const { return m_grdPruefungen; }
    QListWidget* lbKlassen() const { return m_lbKlassen; }
    QListWidget* lbGeschlecht() const { return m_lbGeschlecht; }
    QLineEdit* edTitel() const { return m_edTitel; }
    QSpinBox* seAbteilungen() const { return m_seAbteilungen; }
    QCheckBox* chbPflicht() const { return m_chbPflicht; }
    QCheckBox* chbKuer() const { return m_chbKuer; }
    QCheckBox* chbSumme() const { return m_chbSumme; }
    QCheckBox* chbSelektiv() const { return m_chbSelektiv; }
    QPushButton* btnZurueck() const { return m_btnZurueck; }
    QPushButton* btnWeiter() const { return m_btnWeiter; }
    QPushButton* btnFertig() const { return m_btnFertig; }
    QPushButton* btnAbbruch() const { return m_btnAbbruch; }

    // The competitions chosen on page 2, in the order they were chosen.
    QList<RankingWizardRules::Pruefung> Auswahl() const { return m_auswahl; }

    void Weiter();
    void Zurueck();
    void Fertig();

private:
    int art() const;
    bool temporaer() const;
    void seiteZeigen(int seite);
    void seite2Oeffnen();
    void seite3Oeffnen();
    void auswahlGeaendert();
    void klassenGeaendert();
    void pruefen();

    Transaction& m_transaction;
    RangfolgenRechner m_rechner;

    QStackedWidget* m_seiten;
    QLabel* m_lblSeite;
    QButtonGroup* m_rgArt;
    QButtonGroup* m_rgTemp;
    QTableWidget* m_grdPruefungen;
    QListWidget* m_lbKlassen;
    QLabel* m_lblGeschlecht;
    QListWidget* m_lbGeschlecht;
    QLineEdit* m_edTitel;
    QSpinBox* m_seAbteilungen;
    QCheckBox* m_chbPflicht;
    QCheckBox* m_chbKuer;
    QCheckBox* m_chbSumme;
    QCheckBox* m_chbSelektiv;
    QPushButton* m_btnHilfe;
    QPushButton* m_btnZurueck;
    QPushButton* m_btnWeiter;
    QPushButton* m_btnAbbruch;
    QPushButton* m_btnFertig;
    QPushButton* m_btnSchliessen;

    QList<RankingWizardRules::Pruefung> m_pruefungen; // the list of page 2
    QList<RankingWizardRules::Pruefung> m_auswahl;    // chosen, in order
    int m_listeFuerArt = 0;                           // the kind the list was read for
    bool m_auswahlFehler = false;
    bool m_klassenFehler = false;
    bool m_fuellen = false;
};
