#pragma once

#include "windows/scoring/TfrmBasisFensterNoteneingabe.h"

class QGridLayout;
class QPushButton;

// The national-rules branch of score entry (rule sets "0" and "1"): the input panels of the
// national judging sheets, the display formats per sheet family and the standard panel that
// follows the sheet's parts. The windows for groups, individuals and pas de deux choose the
// panels per judge role (RichterPanelsZeigen).
class TfrmNoteneingabeLPOBasis : public TfrmBasisFensterNoteneingabe {
    Q_OBJECT
public:
    TfrmNoteneingabeLPOBasis(QWidget* parent, int art, int maxVoltis, int maxUebungen,
                             NoteneingabeUmgebung umgebung, std::unique_ptr<QuerySource> transaction = {});

    // While on, the technique check of the individuals does nothing.
    bool blNoExitCheck = false;

    void SetLayoutBeweID(int value) override;

    // "Abzüge überprüfen" of the technique and freestyle panels.
    QPushButton* btnCheckAbzug(const QString& panel) const;

protected:
    void LayoutAnwenden(bool pferd, bool artistic) override;
    void PanelsAnpassen() override;
    virtual void RichterPanelsZeigen(bool pferd, bool artistic) = 0;

    // The panels; each window builds those its sheets use.
    void BaueStandardPanel(const QStringList& voltiFelder);
    void BaueHorseScore();
    void BaueArtisticScore();
    void BaueArtisticScorePunkte();
    void BaueTechniqueScore(bool mitHS);
    void BaueCompScore();
    void BaueTechScore();
    void BaueKuerL(bool einzel);
    void BaueKuerEA();
    void BaueTechnikEA();

    // The execution part and the sums of the freestyle panels, from row r on.
    void KuerAusfuehrung(QGridLayout* grid, int r, QWidget* panel, const QString& suffix);
    // "10 - Summe Abzüge" and "/ Anz. Übungen" of an execution part; the row after them. The
    // technique panel takes the sum in a spin edit.
    int AusfuehrungAbzuege(QGridLayout* grid, int r, QWidget* panel, const QString& suffix,
                           bool spinEdit = false);
    // The technique part of the groups' freestyle and technique panels; returns the next row.
    int EATechnik(QGridLayout* grid, int r, QWidget* panel, const QString& prot, const QString& suffix);

private:
    void FormateFuer(int neu);
};
