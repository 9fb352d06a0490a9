#pragma once

#include "common/Money.h"

#include <QList>
#include <QString>
#include <QVariant>

// The queries and the arithmetic of the two fee lists ("Noch zu zahlen ..." and the fee
// overview). A missing amount paid counts as 0 everywhere, in the choice of rows as in the
// sums, and every sum is taken in whole cents.
namespace NenngeldListen {

// Participants whose amount due and amount paid differ (overpaid ones too), by club.
extern const QString SqlNochZuZahlen;
// All participants, by club.
extern const QString SqlAlleNenngelder;
// The fee rows above 0 of one participant (":ID") with their item names.
extern const QString SqlKassenposten;
// The same for every participant, for the printout.
extern const QString SqlAlleKassenposten;
// Per fee item that has fee rows: unit price, quantity and amount over all rows.
extern const QString SqlAbrechnungsposten;

// ZUZAHLEN - GEZAHLT, NULL as 0.
Money NochZuZahlen(const QVariant& zuZahlen, const QVariant& gezahlt);
// "Gruppe", "Einzel", "Doppel" for ART_ID 1, 2, 3.
QString ArtText(const QVariant& artId);

struct Summen {
    Money zuZahlen;
    Money gezahlt;
    Money noch;
    int anzahl = 0;
    void add(const QVariant& zu, const QVariant& bezahlt);
};

// The sums of a club's participants, in the order the clubs come.
struct VereinsSummen {
    QString verein;
    Summen summen;
};

struct Teilnehmerbetrag {
    QString verein;
    QVariant zuZahlen;
    QVariant gezahlt;
};
QList<VereinsSummen> SummenJeVerein(const QList<Teilnehmerbetrag>& rows);

} // namespace NenngeldListen
