#pragma once

#include "forms/QuerySource.h"

#include <QMap>
#include <QString>
#include <QVariant>

// The pre-printed judging sheets: the entries of a kind, the judge records of one entry that
// fill its sheets (one page per judge position), the grouping title, the factor line, which of
// a template's boxes and labels a judge's page shows, and the template a sheet names. No widgets.
namespace Vordruck {

extern const QString msgGedrucktGesperrt;

// One row per entry of the competitions of a kind (":Art_ID"), keyed "<participant>.<competition>".
QString SqlEintraege(bool startnrProPruefung);
// The judge records of one entry (":Pruefung_ID", ":Daten_ID") up to the competition's judge count.
QString SqlDruck(bool startnrProPruefung);
// The freestyle catalogue of a sheet (":KATALOG_ID").
extern const QString SqlKatalog;
// Whether any competition has a round above 1 (then the rounds are part of the grouping title).
bool DurchgangRelevant(QuerySource& source);

// "Prüfung Nr. 03 / 2 - <title>"; without the round when rounds do not matter.
QString PruefungTitel(const QVariant& nummer, const QVariant& durchgang, const QString& titel,
                      bool durchgangRelevant);
// "=" when the compulsory share equals the final factor, else "x 1,5 : 2 =".
QString CalcFaktorAbzug(const QVariant& pflichtAnteil, const QVariant& endFaktor);

// What a judge record shows of the template's named objects: the boxes and labels of the
// judge positions (by judge count and horse judges), the line of the sheet's block on the
// groups' sheets. Objects the record says nothing about keep the template's setting.
struct Richterdaten {
    int richterAnzahl = 0;
    int pferderichter = 0;         // number of horse judges of the competition
    QString pferderichterFlags[6]; // PFERDERICHTERA..F, "1" for a horse judge
    QVariant block;                // the sheet's BLOCK
    bool gruppen = false;          // the groups' tab
};
QMap<QString, bool> Sichtbarkeit(const Richterdaten& r);

// "<templatesDir>/<name>.rtm" for the sheet's pre-print name; empty when the name is missing
// or is no plain name inside the templates folder.
QString VorlageDatei(const QString& templatesDir, const QString& vordruck);

} // namespace Vordruck
