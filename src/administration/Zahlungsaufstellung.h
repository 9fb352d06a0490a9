#pragma once

#include "common/Money.h"
#include "forms/QuerySource.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A fee item of KASSE.
struct KassenPosten {
    int id = 0;
    QString bezeichnung;
    Money betrag; // unit price
    // Items 1 and 2 carry an amount only; every other item is a quantity times the unit price.
    bool mitAnzahl() const { return id != 1 && id != 2; }
};

// One fee row of NENNGELD of the participant.
struct NenngeldZeile {
    qint64 id = 0;
    int kassenId = 0;
    int anzahl = 0;
    Money zuZahlen;
    // The row refers to an item that no longer exists: it is shown, never written or counted.
    bool verwaist = false;
};

// What the user entered for one item: the quantity and the amount due.
struct NenngeldEingabe {
    int anzahl = 0;
    Money zuZahlen;
};

// The payment breakdown of one participant, on the caller's fee transaction: the fee items,
// the participant's fee rows (one per item; a missing one is made with quantity 0 and amount
// 0), and writing them back with their total.
//
// Each breakdown brackets its work in a savepoint, so that throwing it away undoes only what
// this breakdown did; what an earlier breakdown wrote on the same transaction stays until the
// caller commits or rolls back.
class Zahlungsaufstellung {
public:
    static const QString SqlKasse;
    static const QString SqlNenngeld;
    static const QString SqlZeilenAnlegen;
    static const QString SqlZeileSchreiben;
    static const QString SqlSavepoint;
    static const QString SqlSavepointZurueck;
    static const QString SqlSavepointFreigeben;

    Zahlungsaufstellung(QuerySource& transaction, qint64 datenId);

    // Starts the caller's transaction if need be, sets the savepoint, makes missing fee rows
    // and reads items and rows.
    void Oeffnen();

    const QList<KassenPosten>& Posten() const { return m_posten; }
    const QList<NenngeldZeile>& Zeilen() const { return m_zeilen; }
    // The participant's row of an item.
    std::optional<NenngeldZeile> ZeileFuer(int kassenId) const;
    // The rows that refer to no item.
    QList<NenngeldZeile> VerwaisteZeilen() const;
    std::optional<KassenPosten> PostenMitId(int kassenId) const;

    // The amount of a quantity of an item.
    static Money Betrag(int anzahl, const KassenPosten& posten) { return posten.betrag * anzahl; }

    // Writes each row of an item from the entries (quantity 0 for the items without quantity;
    // a row without entry keeps its values), keeps the savepoint's work and returns the total
    // due of the participant's rows.
    Money Schreiben(const QMap<int, NenngeldEingabe>& eingaben);
    // Undoes everything since Oeffnen() and nothing before.
    void Verwerfen();

private:
    QuerySource& m_tx;
    qint64 m_datenId;
    QList<KassenPosten> m_posten;
    QList<NenngeldZeile> m_zeilen;
    bool m_offen = false;
};
