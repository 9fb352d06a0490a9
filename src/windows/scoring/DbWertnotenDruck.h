#pragma once

#include <QList>
#include <QVariantMap>

class QuerySource;

// The judges' rows of one entry in one competition as the judging-sheet print shows them: every
// column of NOTENRICHTER for the positions up to the competition's judge count, the judge's name
// as the rule set writes it ("RICHTERNAME", e.g. "Judge A: ...") and as typed ("RICHTERNAMECH"),
// and the whole protocol as one text ("RECORDS": the 140 cells, two characters each, joined by
// blanks).
QList<QVariantMap> WertnotenDruckLesen(QuerySource& transaction, qint64 datenId, int pruefungId,
                                       int richterAnzahl);

// The 140 protocol cells of a row as one text of 419 characters.
QString ProtokollText(const QVariantMap& row);
