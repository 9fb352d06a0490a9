#pragma once

#include "scoring/Protokoll.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class QLineEdit;

// Works the protocol cells of a technique or freestyle panel (cell i is the control prefix + i,
// which the score-entry window made and bound to the judge row's column P001 ..): counts the
// elements half a second after the last change, helps typing, and checks the cells for
// inadmissible entries.
class ProtokollZellen : public QObject {
    Q_OBJECT
public:
    static const QString MeldungUnzulaessig;

    explicit ProtokollZellen(QObject* parent = nullptr);
    // The cells in cell order (the previous ones are let go).
    void setZellen(const QList<QLineEdit*>& zellen);

    QLineEdit* zelle(int i) const; // 1-based
    int anzahl() const { return static_cast<int>(m_zellen.size()); }
    QStringList texte() const;

    // Set by the window: the letters and where they count, where the protocol sits, and whether the
    // judge row is being edited.
    ProtokollEinstellungen einstellungen;
    std::function<ProtokollLage()> lage;
    std::function<bool()> rowInEdit;
    // The panel that holds the protocol is there and visible.
    std::function<bool()> sichtbar;
    // Individuals at a judge table on the technique-exercise protocol (letters jump to the cells).
    std::function<bool()> technikAmRichterTisch;

    // Runs the count now when one is pending (before saving).
    void zaehlenWennFaellig();
    void zaehlen();
    // The check; forced checks again what was checked already. False when a cell is refused (the
    // warning was shown) or a check is running.
    bool AbzuegePruefen(bool forced);
    void ProtokollPruefungZuruecksetzen();

    bool blAbzuegeGeprueft = false;
    bool blAbzuegeInPruefung = false;
    bool blAbzuegeOK = false;
    QTimer tiCalcProt;

signals:
    void gezaehlt(const ProtokollErgebnis& ergebnis);
    // The panel changed a cell's text itself (split, "HS", "10"): the window stores it.
    void zelleGeschrieben(int i);
    // A letter of a technique exercise: focus goes into that cell; Enter there returns to cell backToProt.
    void technikZelleGewaehlt(const QString& zelle, int backToProt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool istSichtbar() const;
    void setzeText(int i, const QString& text);
    void faerben(int i, int zustand); // 0 normal, 1 admitted, 2 refused
    std::vector<QLineEdit*> m_zellen;
};
