#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <optional>

class Transaction;

// The line-up of a group's entry: twelve positions, each with surname, first name, year of
// birth and federation person number (the columns N1..N12, V1..V12, J1..J12 and
// FN_NUMMER1..FN_NUMMER12 of NOTEN). The position fields of the window are not stored; they
// show 1 to 12 except while the office types a new order.
class GruppenAufstellung {
public:
    static constexpr int AnzahlPositionen = 12;

    struct Voltigierer {
        QString Name;
        QString Vorname;
        QString Jahrgang;
        QVariant FnNummer; // NULL when none is given
        // A row counts as empty when all four values are.
        bool leer() const;
        bool operator==(const Voltigierer&) const = default;
    };
    using Zeilen = std::array<Voltigierer, AnzahlPositionen>;
    using Positionen = std::array<int, AnzahlPositionen>;

    // The four column names of position i (1 to 12).
    static QString SpalteName(int i) { return QStringLiteral("N%1").arg(i); }
    static QString SpalteVorname(int i) { return QStringLiteral("V%1").arg(i); }
    static QString SpalteJahrgang(int i) { return QStringLiteral("J%1").arg(i); }
    static QString SpalteFnNummer(int i) { return QStringLiteral("FN_NUMMER%1").arg(i); }

    // The positions 1 to 12 in order: the state shown after every sort and swap.
    static Positionen Grundstellung();
    // Whether the typed positions differ from 1 to 12 in order (the question before saving).
    static bool PositionenGeaendert(const Positionen& positionen);

    // Re-sorts by the typed positions: row i moves to slot positionen[i]. A slot that a
    // non-empty row already took makes a further non-empty row a conflict (its position is
    // returned in konflikt and nothing changes); an empty row aimed at a taken slot is dropped.
    // A slot no row moved to becomes empty. Positions outside 1..12 count as conflicts.
    struct Sortierung {
        Zeilen zeilen;
        std::optional<int> konflikt;
    };
    static Sortierung Sortieren(const Zeilen& zeilen, const Positionen& positionen);

    // Exchanges rows a and b (1 to 12); false when a equals b (nothing changes).
    static bool Tauschen(Zeilen& zeilen, int a, int b);

    // The 48 values as the columns name them, and back.
    static QVariantMap AlsSpalten(const Zeilen& zeilen);
    static Zeilen AusSpalten(const QVariantMap& spalten);

    // The warning of a sort conflict at position c.
    static QString KonfliktMeldung(int c);

    // The copy of the line-up to the participant's other entries (any competition but this one).
    static const QString SqlAndereEintraege;
    static const QString SqlUebertragen;
    static bool HatAndereEintraege(Transaction& tr, qint64 datenId, int pruefungId);
    // Writes the line-up into every other entry of the participant; VOLTIS stays. An empty
    // federation number arrives as NULL, as it is in this entry. Returns the rows changed.
    static qint64 Uebertragen(Transaction& tr, qint64 datenId, int pruefungId, const Zeilen& zeilen);
};
