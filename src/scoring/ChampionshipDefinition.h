#pragma once

#include <QString>

// What the championship definition dialog and the championships window share: the columns of a
// championship's pre-scores and rounds, the captions of their columns, and the weights a
// definition stores.
namespace ChampionshipDefinition {
constexpr int MaxVornoten = 2;
constexpr int MaxUmlaeufe = 4;
constexpr int Alternativen = 3; // competitions a round may take its result from

// "UMLAUF2_PR3": competition choice (1 to 3) of round (1 to 4).
QString UmlaufPruefung(int round, int choice);
// "UMLAUF2_FAKTOR"
QString UmlaufFaktor(int round);
// "VORNOTE1_FAKTOR"
QString VornoteFaktor(int n);

// A factor as a caption writes it: a plain number with the decimal comma ("2", "1,5").
QString FaktorText(double faktor);
// Caption of pre-score n (1 or 2): "Vornote" when it is the only one, else "1. Vornote" /
// "2. Vornote"; with a factor other than 1 followed by " (Faktor <factor>)".
QString VornoteCaption(int n, int anzVornoten, double faktor);
// "1. Umlauf" ... "4. Umlauf", with a factor other than 1 followed by " (Faktor <factor>)".
QString UmlaufCaption(int round, double faktor);

// The weight a definition stores for a pre-score or round (slot 1 ...): one beyond the count
// weighs nothing, so a final result never depends on a column the championship does not count.
double GespeichertesGewicht(int slot, int count, double faktor);
// The weight a slot shows when the count grows to take it in again: one that weighs nothing
// gets the default weight 1 back, any other keeps its own.
double GewichtWiederAufgenommen(double faktor);
} // namespace ChampionshipDefinition
