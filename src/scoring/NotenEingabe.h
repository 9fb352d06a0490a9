#pragma once

#include "common/CommonRoutines.h"

#include <QString>
#include <QStringList>

// How a typed score becomes the stored value. Scores keep one decimal by cutting, not rounding
// (8,57 is stored as 8,5). With the option "Noteneingabe ohne Komma" a score typed without a
// decimal separator is read in tenths (85 means 8,5); a result between 0 and 1 is unusual
// enough that the scorer is asked which one was meant.
namespace NotenEingabe {

// What a field of the judge row holds, for the input rule.
enum class FeldArt {
    Note,   // a score with one decimal
    Anzahl, // a count (elements, deductions in whole points): never read in tenths, never asked
};

struct Gelesen {
    double wert = 0;       // the value to store, already cut to one decimal
    bool frage = false;    // ask whether wert or wieGetippt was meant
    double wieGetippt = 0; // the value as typed (the question's second answer), cut
};

// A count typed with a fraction ("2,5"): the field holds whole numbers only.
class KeineGanzzahl : public ConversionError {
public:
    using ConversionError::ConversionError;
};

// Reads the typed text t. Empty text gives 0. ohneKomma: the option "Noteneingabe ohne Komma";
// mitFrage: the field asks about values between 0 and 1 (deductions and points fields do not).
// Raises ConversionError for text that is not a number, KeineGanzzahl for a count that is not
// a whole number.
Gelesen Lesen(const QString& t, bool ohneKomma, FeldArt art, bool mitFrage);

// trunc(v × 10) / 10, cut on the decimal text of the product, so that every one-decimal value
// (0,0 .. 100,0) comes back exactly as typed and not one tenth lower.
double AufZehntelAbschneiden(double v);

// "Soll die Note tatsächlich 0,5 ||oder eher 5 betragen?" and the two button captions.
QString FrageText(const Gelesen& g, const QString& t);
QString ZahlText(double v);

// The whole-number counts among the judge row's columns: the element counts, and the sum of
// execution deductions (AUSF, AUSFKUER) where the panels show it in whole points
// (ausfuehrungGanzzahlig: sheets 250 .. 449). A count typed "12" means twelve, never 1,2.
bool IstAnzahlFeld(const QString& feld, bool ausfuehrungGanzzahlig);

// Fields where a value between 0 and 1 is normal, so the question of "ohne Komma" is not asked:
// the deductions, the horse panel's deduction cells while it is shown, and the five marks of the
// points panels (national individuals' pnlKuerL, groups' and individuals' pnlArtisticScorePunkte).
// sichtbar: the panels shown now; art: 1 groups, 2 individuals, 3 pas de deux.
bool OhneFrage(const QString& feld, const QStringList& sichtbar, int art, bool fei);

} // namespace NotenEingabe
