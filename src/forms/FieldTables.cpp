#include "FieldTables.h"

namespace FieldTables {

namespace {
const QMap<QString, QString> jaNein = {{QStringLiteral("1"), QStringLiteral("ja")},
                                       {QStringLiteral("0"), QStringLiteral("nein")}};
// TEMP marks a ranking still being defined: "0" is a final one.
const QMap<QString, QString> endgueltig = {{QStringLiteral("0"), QStringLiteral("ja")},
                                           {QStringLiteral("1"), QStringLiteral("nein")}};
} // namespace

const FieldTable& Rangfolgen()
{
    static const FieldTable table(
        QStringLiteral("RANGFOLGEN"),
        {
            {QStringLiteral("TITEL"), QStringLiteral("Titel der Rangfolge")},
            {QStringLiteral("DATUM"), QStringLiteral("Datum")},
            {QStringLiteral("PRUEFUNGEN"), QStringLiteral("Prüfungen")},
            {QStringLiteral("LEISTUNGSKLASSEN"), QStringLiteral("Leistungsklassen")},
            {QStringLiteral("DURCHGANG"), QStringLiteral("Durchgang")},
            {QStringLiteral("DAMEN"),
             QStringLiteral("Damen (nur bei Einzel)"),
             QMetaType::QString,
             {},
             jaNein},
            {QStringLiteral("HERREN"),
             QStringLiteral("Herren (nur bei Einzel)"),
             QMetaType::QString,
             {},
             jaNein},
            {QStringLiteral("PFLICHT"), QStringLiteral("Pflicht"), QMetaType::QString, {}, jaNein},
            {QStringLiteral("KUER"), QStringLiteral("Kür"), QMetaType::QString, {}, jaNein},
            {QStringLiteral("RICHTERANZAHL"), QStringLiteral("Richter"), QMetaType::Int},
            {QStringLiteral("ABTEILUNGEN"), QStringLiteral("Abteilungen"), QMetaType::Int},
            {QStringLiteral("TEMP"), QStringLiteral("Endgültig"), QMetaType::QString, {}, endgueltig},
        });
    return table;
}

QList<const FieldTable*> All()
{
    return {&Rangfolgen()};
}

} // namespace FieldTables
