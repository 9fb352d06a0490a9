#pragma once

#include "administration/GruppenAufstellung.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class RecordSet;
class Report;
class TfrmTeilnehmer;

// The line-up of a group's entry on the groups page: twelve rows of position, name, first name,
// year and person number. Typed positions sort the rows ("Sortieren", or Enter in a position
// field), a drag of one row onto another swaps them, the new order may go to the group's other
// entries, and "Formular für Pos." prints the form on which a group writes down its order at the
// office. The window owns it and hands it the entry rows (qryDetail).
class TeilnehmerAufstellung : public QObject {
    Q_OBJECT
public:
    TeilnehmerAufstellung(TfrmTeilnehmer& fenster, RecordSet* qryDetail);

    // The rows and buttons, made into the groups' entry panel.
    void Bauen(QWidget* parent);
    // Sort by the position fields (at once: saved and offered to the other entries), swap two
    // rows as a drop does, copy the order to the participant's other entries.
    void Sortieren(bool blSofort);
    void Tauschen(int a, int b);
    void Uebertragen(bool blNachSortieren);
    // The position form for the current entry, on the printer; the same as a PDF file.
    void FormularDrucken();
    void FormularAlsPdf(const QString& fileName);
    // The positions back to 1 to 12; with ZeileGewechselt also the note of a new order, for the
    // row the list moved to.
    void PositionenZuruecksetzen();
    void ZeileGewechselt();
    // Before the entry is saved: positions typed but not sorted are sorted on request. After it
    // is saved: a new order is offered to the other entries.
    void VorDemSpeichern();
    void NachDemSpeichern();
    // The position form can be printed only for an entry that is shown.
    void FormularFreigeben(bool blAktiv);

    bool Umsortiert() const { return blUmsortiert; }
    QSpinBox* edPos(int i) const { return m_edPos[i - 1]; }
    QLineEdit* edit(const QString& column) const { return m_aufstellung.value(column); }
    // N1..FN_NUMMER12 -> edit; empty while the groups' page is not made.
    const QMap<QString, QLineEdit*>& Felder() const { return m_aufstellung; }
    QPushButton* btnSortieren() const { return m_btnSortieren; }
    QPushButton* btnFormularPos() const { return m_btnFormularPos; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NamenTaste(QLineEdit* edit, const QString& column);
    GruppenAufstellung::Zeilen AufstellungLesen() const;
    void AufstellungSchreiben(const GruppenAufstellung::Zeilen& zeilen);
    GruppenAufstellung::Positionen Positionen() const;
    bool FormularVorbereiten(Report& report);

    TfrmTeilnehmer& m_fenster;
    RecordSet* m_qryDetail;
    QPushButton* m_btnSortieren = nullptr;
    QPushButton* m_btnFormularPos = nullptr;
    std::array<QSpinBox*, GruppenAufstellung::AnzahlPositionen> m_edPos{};
    QMap<QString, QLineEdit*> m_aufstellung; // N1..FN_NUMMER12 -> edit
    QPointer<QLineEdit> m_dragSender;        // DragSender
    QPoint m_dragStart;
    bool blUmsortiert = false;
    bool m_positionenSetzen = false;
};
