#pragma once

#include "forms/GridExport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QuerySource;

// The participant data of one entry kind (groups, individual vaulters, pas de deux) with horse
// and lunger, one row per entry in a competition, as a text table or a spreadsheet for other
// programs. No widgets: the main window gives the file chooser.
class DatenExport {
public:
    enum class Typ { Text, Excel };
    struct Auftrag {
        Typ typ = Typ::Text;
        int art = 1; // 1 groups, 2 individual vaulters, 3 pas de deux
    };
    struct Spalte {
        QString caption;
        QString feld; // column of the query
    };

    static const QString FrageUeberschreiben;
    static const QString Sql;

    // The ribbon's argument: 1..3 text, 11..13 spreadsheet of the kind argument - 10.
    static Auftrag ausArgument(int argument);
    // "Gruppen-Daten.txt", "Einzel-Daten.xlsx" ...
    static QString Vorschlag(const Auftrag& auftrag);
    // The save dialog's filter of the type.
    static QString Filter(Typ typ);
    // A name typed without extension gets the type's one.
    static QString MitEndung(const QString& datei, Typ typ);
    static QList<Spalte> Spalten(int art);

    // The rows of the kind, sorted as the export shows them. The start number is the entry's
    // when the numbers are drawn per competition, otherwise the participant's.
    static GridExport::Table Tabelle(QuerySource& tx, int art, bool startnrProPruefung);

    // The whole command: file chosen (empty: cancelled), overwrite asked, rows read in a
    // transaction of their own that is rolled back, file written. False when nothing was written.
    static bool Ausfuehren(int argument, QuerySource& tx, bool startnrProPruefung,
                           const std::function<QString(const QString& vorschlag, Typ typ)>& dateiWaehlen);
};
