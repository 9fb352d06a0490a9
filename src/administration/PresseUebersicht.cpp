/*
 * Builds the press overview in two steps: Lesen turns the ranking queries' rows into text tables,
 * and Fuellen passes these to the report. Lesen appends the text from Bedingung to the three
 * queries in turn and cuts the sorted rows into blocks, one per ranking and section. A block and
 * its entry rows carry the same key, by which the report nests them. PlatzGrenze supplies the
 * optional limit that Lesen takes.
 */
#include "administration/PresseUebersicht.h"

#include "forms/DataModLookups.h"
#include "forms/QuerySource.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace PresseUebersicht {

const QString Vorlage = QStringLiteral("Presse.rtm");
const QString Dokumentname = QStringLiteral("Ergebnis-Übersicht");
const QString ParamPlatzBis = QStringLiteral("PLATZBIS");

namespace {
const QStringList kopfFelder = {QStringLiteral("VERANSTALTER"), QStringLiteral("DATUMTEXT"),
                                QStringLiteral("ADRESSE")};
const QStringList blockFelder = {QStringLiteral("SCHLUESSEL"), QStringLiteral("ID"), QStringLiteral("TITEL"),
                                 QStringLiteral("ABTEILUNG"), QStringLiteral("ANGABEN")};
const QStringList zeilenFelder = {
    QStringLiteral("SCHLUESSEL"),  QStringLiteral("PLATZ"),   QStringLiteral("TEILNEHMER"),
    QStringLiteral("STARTNR"),     QStringLiteral("VEREIN"),  QStringLiteral("LANDESVERBAND"),
    QStringLiteral("LK"),          QStringLiteral("PFERD"),   QStringLiteral("LONGE"),
    QStringLiteral("AUFSTELLUNG"), QStringLiteral("ENDNOTE"), QStringLiteral("PFERDENOTE")};

// The columns of one query's result, found by name.
struct Spalten {
    // Only a reference is kept, so the result must outlive this object; row has to be set before a
    // column is read.
    const QueryResult& r;
    const QVariantList* row = nullptr;

    QString operator()(const char* name) const
    {
        // Null becomes an empty string, which lets the callers test for missing values with
        // isEmpty() alone.
        const QVariant v = wert(name);
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    QVariant wert(const char* name) const { return row->value(r.column(QLatin1String(name))); }
};

QString note(const QVariant& v)
{
    // Three decimals with a German comma: 7.5 becomes "7,500". A null score stays blank instead of
    // printing as "0,000".
    return v.isNull() ? QString() : QLocale(QLocale::German).toString(v.toDouble(), 'f', 3);
}

QString paar(const QString& a, const QString& b, const QString& trenner)
{
    // With one name missing the other stands alone, without a dangling separator.
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + trenner + b;
}
} // namespace

std::optional<int> PlatzGrenze(Plaetze wahl, int manuell)
{
    switch (wahl) {
    case Plaetze::Alle:
        return std::nullopt;
    case Plaetze::ErstenDrei:
        return 3;
    case Plaetze::Manuell:
        break;
    }
    // Reached only for Manuell: 0 becomes 1 and 250 becomes 100.
    return std::clamp(manuell, PlatzManuellMin, PlatzManuellMax);
}

QString Bedingung(const QList<int>& ids, bool mitGrenze)
{
    QStringList s;
    for (int id : ids)
        s << QString::number(id);
    // Begins with "and" because it continues the where clause of the query it is appended to. With
    // a limit, rows whose place is null drop out too, since the comparison is not true for them.
    QString b = QStringLiteral(" and r.id in (") + s.join(u',') + u')';
    if (mitGrenze)
        b += QStringLiteral(" and rd.platz <= :") + ParamPlatzBis;
    // Lesen depends on this order: it starts a block whenever ranking or section changes, so
    // scattered rows would yield the same block twice.
    return b + QStringLiteral(" order by r.id, abteilung, platz");
}

Daten Lesen(QuerySource& lookups, const QList<int>& ids, std::optional<int> platzBis)
{
    Daten d{{kopfFelder, {}}, {}};
    // The three kinds are created before anything is read, so Fuellen finds them even when no
    // ranking is chosen, and art - 1 below is a valid index.
    for (const char* name : {"Gruppen", "Einzel", "Doppel"})
        d.arten << Art{QLatin1String(name), {blockFelder, {}}, {zeilenFelder, {}}};
    if (ids.isEmpty())
        return d; // "r.id in ()" is no statement: nothing chosen lists nothing
    QVariantMap params;
    // The parameter is bound under the same condition under which Bedingung writes its
    // placeholder.
    if (platzBis)
        params.insert(ParamPlatzBis, *platzBis);
    const QString bedingung = Bedingung(ids, platzBis.has_value());
    const struct {
        const QString& sql;
        int art;
    } arten[] = {
        {DataModLookups::SqlGruppe, 1}, {DataModLookups::SqlEinzel, 2}, {DataModLookups::SqlDoppel, 3}};
    for (const auto& a : arten) {
        Art& ziel = d.arten[a.art - 1];
        const QueryResult r = lookups.select(a.sql + bedingung, params);
        Spalten c{r};
        // Starts empty, while a key contains at least the "/", so the first row of each query
        // opens a block.
        QString letzterBlock;
        for (const QVariantList& row : r.rows) {
            c.row = &row;
            // The event is taken from the first row found in any of the three queries; without
            // rows the heading table stays empty.
            if (d.kopf.rows.isEmpty())
                d.kopf.rows << QStringList{c("VERANSTALTER"), c("DATUMTEXT"), c("ADRESSE")};
            // Ranking 7, section 2 gives "7/2"; the slash keeps 1 and 12 apart from 11 and 2.
            const QString schluessel = c("ID") + u'/' + c("ABTEILUNG");
            if (schluessel != letzterBlock) {
                letzterBlock = schluessel;
                QStringList richter;
                for (const char* f : {"RICHTERA", "RICHTERB", "RICHTERC", "RICHTERD", "RICHTERE"})
                    if (const QString n = c(f); !n.isEmpty())
                        richter << n;
                // Places start again in every section: its number heads the block when there are
                // several.
                const bool mehrere = c.wert("ABTEILUNGEN").toInt() > 1;
                // Only the parts that have a value are joined, for example "Prüfung 3 · Richter:
                // A, B".
                QStringList angaben;
                if (const QString p = c("PRUEFUNGEN"); !p.isEmpty())
                    angaben << QStringLiteral("Prüfung ") + p;
                if (const QString lk = c("LEISTUNGSKLASSEN"); !lk.isEmpty())
                    angaben << QStringLiteral("Leistungsklassen ") + lk;
                if (!richter.isEmpty())
                    angaben << QStringLiteral("Richter: ") + richter.join(QStringLiteral(", "));
                // The values must stand in the order of blockFelder, as they are matched by
                // position. They come from the first row of the block.
                ziel.bloecke.rows << QStringList{schluessel, c("ID"), c("TITEL"),
                                                 mehrere ? QStringLiteral("Abteilung ") + c("ABTEILUNG")
                                                         : QString(),
                                                 angaben.join(QStringLiteral(" · "))};
            }
            QString teilnehmer;
            QStringList aufstellung;
            // Each kind's query names its participants differently; only groups have a line-up,
            // gathered from VOLTI1 to VOLTI12 with empty places skipped.
            if (a.art == 1) {
                teilnehmer = c("GRUPPE");
                for (int i = 1; i <= 12; ++i)
                    if (const QString v = c(QStringLiteral("VOLTI%1").arg(i).toLatin1().constData());
                        !v.isEmpty())
                        aufstellung << v;
            }
            else if (a.art == 3)
                teilnehmer = paar(c("VOLTIGIERER1"), c("VOLTIGIERER2"), QStringLiteral(" / "));
            else
                teilnehmer = c("VOLTIGIERER");
            // Same order and number as zeilenFelder. Columns that do not apply to a kind are
            // filled with empty text, since leaving one out would shift the values after it.
            ziel.zeilen.rows << QStringList{schluessel,
                                            c("PLATZ"),
                                            teilnehmer,
                                            a.art == 2 ? c("STARTNR") : QString(),
                                            c("VEREIN"),
                                            c("LANDESVERBAND"),
                                            c("LK"),
                                            c("PFERD"),
                                            c("LONGE"),
                                            aufstellung.join(QStringLiteral(", ")),
                                            note(c.wert("ENDNOTE")),
                                            note(c.wert("PFERDENOTE"))};
        }
    }
    return d;
}

void Fuellen(Report& report, const Daten& daten)
{
    report.setDataSource(QStringLiteral("Kopf"), daten.kopf);
    for (const Art& a : daten.arten) {
        // The name of the entry table is derived from the kind, "Gruppen" giving "GruppenZeilen",
        // so these names must agree with those the template uses.
        const QString zeilen = a.name + QStringLiteral("Zeilen");
        report.setDataSource(a.name, a.bloecke);
        report.setDataSource(zeilen, a.zeilen);
        report.setDetail(a.name, zeilen, QStringLiteral("SCHLUESSEL"), QStringLiteral("SCHLUESSEL"));
    }
}

} // namespace PresseUebersicht
