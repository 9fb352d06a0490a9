#pragma once

#include "forms/TfrmBasisDialogData.h"
#include "windows/scoring/RangfolgenRechner.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TfrmRangfolgenNeu;

// "Platzierung festlegen": the rankings of the tournament. New ones are made with the wizard in
// this dialog's transaction; title, date and divisions can be changed afterwards, a ranking can
// be deleted. OK commits and sends the rankings' job when anything changed; cancel rolls back,
// rankings made meanwhile included.
class TfrmRangfolgenDef : public TfrmBasisDialogData {
    Q_OBJECT
public:
    static const QString SqlRangfolgen;

    explicit TfrmRangfolgenDef(RangfolgenRechner rechner, QWidget* parent = nullptr,
                               std::unique_ptr<QuerySource> transaction = {});

    QLineEdit* edTitel() const { return m_edTitel; }
    QLineEdit* edDatum() const { return m_edDatum; }
    QSpinBox* seAbteilungen() const { return m_seAbteilungen; }
    QCheckBox* chbDamen() const { return m_chbDamen; }
    QCheckBox* chbHerren() const { return m_chbHerren; }

    // The wizard while it is shown (tests drive it).
    TfrmRangfolgenNeu* Assistent() const { return m_assistent; }

    // "Art" of a ranking kind: "Gruppe" .. "Bestes Pferd", empty for others.
    static QString ArtText(const QVariant& artId);

protected:
    void qryAfterScroll() override;
    void showEvent(QShowEvent* event) override;

private:
    // The insert: the wizard makes the ranking; the empty row of an insert never comes.
    void NeueRangfolge();
    void FesteFelder();

    RangfolgenRechner m_rechner;
    QLineEdit* m_edTitel;
    QLineEdit* m_edDatum;
    QSpinBox* m_seAbteilungen;
    QLineEdit* m_edKlassen;
    QLineEdit* m_edDurchgang;
    QLineEdit* m_edPruefungen;
    QCheckBox* m_chbPflicht;
    QCheckBox* m_chbKuer;
    QCheckBox* m_chbDamen;
    QCheckBox* m_chbHerren;
    TfrmRangfolgenNeu* m_assistent = nullptr;
    bool m_zeigeWert = false;
    bool m_ersteAnzeige = true;
};
