#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The rules of the new-ranking wizard, without widgets and without the database: which choices
// complete a page, which competitions go together, the default title, the part boxes, joined
// selective judging and the parameters of RANGFOLGEERSTELLEN.
namespace RankingWizardRules {

// What RANGFOLGEERSTELLEN takes at most.
constexpr int MaxPruefungen = 30;
constexpr int MaxKlassen = 10;

extern const QString msgRichterzahlen;
extern const QString msgSelektivesRichten;
extern const QString msgUeberschneidung;
extern const QString msgZuVielePruefungen;
extern const QString msgZuVieleKlassen;

// Entries without a class (pairs often have none) are offered as a class of their own. The
// ranking stores it under this text, so such entries are placed only when it was chosen.
extern const QString OhneKlasse;
// How the class list shows it.
extern const QString OhneKlasseText;

// A competition as the wizard's list shows it.
struct Pruefung {
    int ID = 0;
    int NUMMER = 0;
    QString TITEL;
    int RICHTERANZAHL = 0;
    int PFERDERICHTER = 0;
    int BEWERTUNGSBOGEN_ID = 0;
    QString ISTLPO;
};

// Page 1: a kind (1 .. 5) and final (0) or temporary (1) chosen; best compulsory and best horse
// only as temporary rankings. -1: nothing chosen.
bool Seite1Fertig(int art, int temp);

// "Anzahl der Richter" of a competition for the ranking kind: without the horse judges for best
// compulsory, only the horse judges for best horse (when it has them).
int AnzahlDerRichter(int art, const Pruefung& p);

// The selection of page 2, in the order it was made. Empty when it may go together; otherwise the
// message. Every competition is compared with the first one chosen: the judge count and the horse
// judges of that one go into the ranking.
QString AuswahlPruefen(const QList<Pruefung>& auswahl);

// The default title: the prefix, every class of the list (without the entries without a class),
// and the kind's plural.
QString StandardTitel(int art, const QStringList& klassen);

// Joined selective judging: the sheets of two or three competitions that are rounds of one
// selectively judged competition.
bool SelektivesRichten(QList<int> boegen);

// The boxes "&Pflicht" and "&Kür" for the kind and the choice of page 1: whether they may be
// changed, and the states they are set to (none: they keep theirs).
struct Teile {
    bool enabled = false;
    std::optional<bool> pflicht, kuer;
};
Teile PflichtKuer(int art, bool temporaer, bool fei);

// Page 3: the class selection (none, or more than MaxKlassen) as the message, empty when it fits.
QString KlassenPruefen(int ausgewaehlt);

// The parameters of RANGFOLGEERSTELLEN.
struct Parameter {
    int IPRUEFUNGSART = 0;
    int IABTEILUNGEN = 1;
    int IRICHTERANZAHL = 0;
    int IPFERDERICHTER = 0;
    bool IPFLICHT = true, IKUER = true, IGETEILTESRICHTEN = false, ISUMMEBILDEN = false;
    QString ITITEL;
    std::array<int, MaxPruefungen> PR{};  // 0: none
    std::array<QString, MaxKlassen> LK{}; // empty: none
    bool IDAMEN = false, IHERREN = false, ITEMP = false;
};

struct Auswahl {
    int art = 0;
    bool temporaer = false;
    QList<Pruefung> pruefungen; // in the order chosen
    QStringList klassen;        // the chosen classes, in list order
    QStringList geschlechter;   // the chosen genders (individual rankings)
    QString titel;
    int abteilungen = 1;
    bool pflicht = true, kuer = true, summe = false, selektiv = false;
};

// The chosen classes fill LK1 .. LKn one after another, the competitions PR1 .. PRn; the judge
// settings come from the first competition chosen. Throws std::invalid_argument beyond the limits
// (the pages refuse such a selection before).
Parameter ParameterFuer(const Auswahl& a);

} // namespace RankingWizardRules
