#pragma once

#include "scoring/RankingWizardRules.h"

#include <QList>
#include <QStringList>

#include <functional>

class Transaction;

// What the new-ranking wizard reads and writes, in the transaction it is given (the definition
// dialog's): the competitions a kind of ranking can place, the classes and genders of their
// entries, the overlap with final rankings, and the new ranking itself.
class RankingDefinition {
public:
    explicit RankingDefinition(Transaction& transaction) : m_transaction(transaction) {}

    // The competitions of the kind, by number: groups, individual vaulters or pas de deux by
    // their kind; best compulsory the group competitions whose sheet has compulsory exercises;
    // best horse all of them.
    QList<RankingWizardRules::Pruefung> Pruefungen(int art);
    // The distinct classes of the entries in the competitions, sorted; entries without a class
    // as RankingWizardRules::OhneKlasse, last.
    QStringList Klassen(const QList<int>& pruefungen);
    // The distinct genders of the entries ("D", "H"; empty for none), sorted.
    QStringList Geschlechter(const QList<int>& pruefungen);

    // Whether a final ranking of the same kind shares a class and a competition with p (for
    // individual vaulters: one for the same genders, as the wizard narrows it).
    bool Ueberschneidung(const RankingWizardRules::Parameter& p);

    // RANGFOLGEERSTELLEN with p, then calculate (the first calculation of the new ranking, in this
    // transaction). Returns the new ranking's id. When the procedure or the calculation fails,
    // the transaction goes back to where it stood before, so no half-made ranking stays, and the
    // error is thrown on.
    int Anlegen(const RankingWizardRules::Parameter& p, const std::function<void(int FolgenID)>& calculate);

private:
    Transaction& m_transaction;
};
