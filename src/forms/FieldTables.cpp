/*
 * Builds the column descriptions of the table RANGFOLGEN on first use and hands out that one
 * object from then on, directly or through the list of all tables.
 */
#include "forms/FieldTables.h"

namespace FieldTables {

namespace {
const QMap<QString, QString> jaNein = {{QStringLiteral("1"), QStringLiteral("ja")},
                                       {QStringLiteral("0"), QStringLiteral("nein")}};
// TEMP marks a ranking still being defined: "0" is a final one.
const QMap<QString, QString> endgueltig = {{QStringLiteral("0"), QStringLiteral("ja")},
                                           {QStringLiteral("1"), QStringLiteral("nein")}};
// Leaves displayFormat empty, so FieldTable::define sets no format for columns made here.
FieldLabel feld(const QString& name, const QString& label, QMetaType::Type type = QMetaType::QString,
                const QMap<QString, QString>& displayValues = {})
{
    FieldLabel f;
    f.name = name;
    f.label = label;
    f.type = type;
    f.displayValues = displayValues;
    return f;
}
} // namespace

const FieldTable& Rangfolgen()
{
    // Built once, at the first call. It copies the two maps above, which are objects at namespace
    // scope, so that call must come after their initialisation and not from a static initialiser
    // in another source file.
    static const FieldTable table(
        QStringLiteral("RANGFOLGEN"),
        {
            feld(QStringLiteral("TITEL"), QStringLiteral("Titel der Rangfolge")),
            feld(QStringLiteral("DATUM"), QStringLiteral("Datum")),
            feld(QStringLiteral("PRUEFUNGEN"), QStringLiteral("Prüfungen")),
            feld(QStringLiteral("LEISTUNGSKLASSEN"), QStringLiteral("Leistungsklassen")),
            feld(QStringLiteral("DURCHGANG"), QStringLiteral("Durchgang")),
            feld(QStringLiteral("DAMEN"), QStringLiteral("Damen (nur bei Einzel)"), QMetaType::QString,
                 jaNein),
            feld(QStringLiteral("HERREN"), QStringLiteral("Herren (nur bei Einzel)"), QMetaType::QString,
                 jaNein),
            feld(QStringLiteral("PFLICHT"), QStringLiteral("Pflicht"), QMetaType::QString, jaNein),
            feld(QStringLiteral("KUER"), QStringLiteral("Kür"), QMetaType::QString, jaNein),
            feld(QStringLiteral("RICHTERANZAHL"), QStringLiteral("Richter"), QMetaType::Int),
            feld(QStringLiteral("ABTEILUNGEN"), QStringLiteral("Abteilungen"), QMetaType::Int),
            feld(QStringLiteral("TEMP"), QStringLiteral("Endgültig"), QMetaType::QString, endgueltig),
        });
    return table;
}

QList<const FieldTable*> All()
{
    // The pointers refer to static objects and are not the caller's to delete. A new table has to
    // be entered here by hand, or the check over all tables passes it by.
    return {&Rangfolgen()};
}

} // namespace FieldTables
