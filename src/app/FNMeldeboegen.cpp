/*
 * Fills a report with one header row per ranking and one detail row per ranked participant.
 * Fuellen takes the same steps for groups, individuals and pairs, with Bedingung limiting each
 * query to the chosen ids. Sorting by r.id keeps a ranking's rows together, so a change of ID is
 * enough to start the next header. A header is added before its participants are counted, and its
 * STARTER and STATISTIK cells are completed afterwards. Both tables are handed to the report at
 * the end and linked through ID.
 */
#include "app/FNMeldeboegen.h"

#include "forms/DataModLookups.h"
#include "forms/QuerySource.h"
#include "forms/Report.h"

#include <QLocale>
#include <QStringList>

const QString FNMeldeboegen::Vorlage = QStringLiteral("FN.rtm");
const QString FNMeldeboegen::Dokumentname = QStringLiteral("FN-Ergebnismeldebögen");

namespace {
// The order must match the values listed for a header row in Fuellen. STARTER and STATISTIK are
// also addressed there by position, 11 and 12 counted from 0, so a field inserted before them
// shifts both.
const QStringList kopfFelder = {QStringLiteral("ID"),
                                QStringLiteral("ART"),
                                QStringLiteral("TITEL"),
                                QStringLiteral("PRUEFUNGEN"),
                                QStringLiteral("DURCHGANG"),
                                QStringLiteral("LEISTUNGSKLASSEN"),
                                QStringLiteral("VERANSTALTER"),
                                QStringLiteral("DATUMTEXT"),
                                QStringLiteral("VEREINSNUMMER"),
                                QStringLiteral("ANSPRECHPARTNER"),
                                QStringLiteral("RICHTER"),
                                QStringLiteral("STARTER"),
                                QStringLiteral("STATISTIK"),
                                QStringLiteral("NEUE_SEITE")};
// Same order as the values appended to zeilen.rows in Fuellen; the two lists have to be changed
// together.
const QStringList zeilenFelder = {QStringLiteral("ID"),
                                  QStringLiteral("PLATZ"),
                                  QStringLiteral("ABTEILUNG"),
                                  QStringLiteral("TEILNEHMER"),
                                  QStringLiteral("NUMMER"),
                                  QStringLiteral("VEREIN"),
                                  QStringLiteral("LK"),
                                  QStringLiteral("LONGE"),
                                  QStringLiteral("PERSONENNUMMER_LF"),
                                  QStringLiteral("PFERD"),
                                  QStringLiteral("EINTRAGUNGSNUMMER"),
                                  QStringLiteral("ENDNOTE"),
                                  QStringLiteral("PFERDENOTE")};

// Looks up a column's index by name. It holds a reference, so the result must outlive it.
struct Spalten {
    const QueryResult& r;
    int operator()(const QString& name) const { return r.column(name); }
};

QString text(const QVariantList& row, int i)
{
    // An index outside the row and a null value both give an empty string, so a field absent from
    // one of the queries prints as blank.
    return i >= 0 && i < row.size() && !row[i].isNull() ? row[i].toString() : QString();
}

QString note(const QVariantList& row, int i)
{
    if (i < 0 || i >= row.size() || row[i].isNull())
        return {};
    // Three decimals with a German comma whatever the system's language: 7.5 becomes "7,500". A
    // missing score stays blank, so it cannot be mistaken for 0,000.
    return QLocale(QLocale::German).toString(row[i].toDouble(), 'f', 3);
}
} // namespace

// Begins with " and", so the statement it is added to must already end in a WHERE condition and
// have no ORDER BY. Ids 3 and 7 give " and r.id in (3,7) order by r.id, abteilung, platz". At
// least one id is needed, otherwise the brackets stay empty. The ids are integers, so they need no
// quoting.
QString FNMeldeboegen::Bedingung(const QList<int>& ids)
{
    QStringList s;
    for (int id : ids)
        s << QString::number(id);
    return QStringLiteral(" and r.id in (") + s.join(u',') +
           QStringLiteral(") order by r.id, abteilung, platz");
}

void FNMeldeboegen::Fuellen(Report& report, QuerySource& lookups, const QList<int>& ids)
{
    // Each form after the first begins a new page.
    ReportData kopf{kopfFelder, {}, {QStringLiteral("NEUE_SEITE")}};
    ReportData zeilen{zeilenFelder, {}};
    const QString bedingung = Bedingung(ids);
    const struct {
        const QString& sql;
        const char* art;
    } arten[] = {{DataModLookups::SqlGruppe, "Gruppe"},
                 {DataModLookups::SqlEinzel, "Einzel"},
                 {DataModLookups::SqlDoppel, "Doppel"}};
    // The forms come out as groups, then individuals, then pairs, whatever order the ids were
    // given in; within a kind they follow the id.
    for (const auto& a : arten) {
        const QueryResult r = lookups.select(a.sql + bedingung, {});
        const Spalten c{r};
        const bool gruppe = QLatin1String(a.art) == QLatin1String("Gruppe");
        const bool doppel = QLatin1String(a.art) == QLatin1String("Doppel");
        // Begins empty for each query, so its first row opens a header. The lines below rely on
        // this, as they write to the last header row.
        QString letzteId;
        for (const QVariantList& row : r.rows) {
            const QString id = text(row, c(QStringLiteral("ID")));
            if (id != letzteId) {
                letzteId = id;
                QStringList richter;
                // Judges without a name are skipped, so A and C without B are joined as "A, C"
                // with no gap.
                for (const char* f : {"RICHTERA", "RICHTERB", "RICHTERC", "RICHTERD", "RICHTERE"}) {
                    const QString n = text(row, c(QLatin1String(f)));
                    if (!n.trimmed().isEmpty())
                        richter << n;
                }
                // The count starts at "0" and the statistics stay empty for now. The last value is
                // "0" for the very first form and "1" for later ones, also across the three kinds,
                // because kopf is shared by all the queries.
                kopf.rows << QStringList{id,
                                         QLatin1String(a.art),
                                         text(row, c(QStringLiteral("TITEL"))),
                                         text(row, c(QStringLiteral("PRUEFUNGEN"))),
                                         text(row, c(QStringLiteral("DURCHGANG"))),
                                         text(row, c(QStringLiteral("LEISTUNGSKLASSEN"))),
                                         text(row, c(QStringLiteral("VERANSTALTER"))),
                                         text(row, c(QStringLiteral("DATUMTEXT"))),
                                         text(row, c(QStringLiteral("VEREINSNUMMER"))),
                                         text(row, c(QStringLiteral("ANSPRECHPARTNER"))),
                                         richter.join(QStringLiteral(", ")),
                                         QStringLiteral("0"),
                                         {},
                                         kopf.rows.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")};
                // Runs once per group ranking, inside the header branch, and not for each
                // participant. Individuals and pairs keep the empty cell.
                if (gruppe) {
                    // How many groups started with how many vaulters.
                    QStringList statistik;
                    const QueryResult s =
                        lookups.select(DataModLookups::SqlFNStats, {{QStringLiteral("ID"), id.toInt()}});
                    const Spalten sc{s};
                    for (const QVariantList& srow : s.rows)
                        statistik << text(srow, sc(QStringLiteral("ANZAHL"))) + QStringLiteral(" mit ") +
                                         text(srow, sc(QStringLiteral("VOLTIS"))) +
                                         QStringLiteral(" Voltigierern");
                    // Beside the number of groups: "12 (5 mit 6 Voltigierern; 7 mit 7 Voltigierern)".
                    if (!statistik.isEmpty())
                        kopf.rows.last()[12] =
                            QLatin1Char('(') + statistik.join(QStringLiteral("; ")) + QLatin1Char(')');
                }
            }
            // Also runs for the row that has just opened the header, so a ranking with three rows
            // ends at 3. The number is kept as text and converted for each step.
            kopf.rows.last()[11] = QString::number(kopf.rows.last()[11].toInt() + 1);
            QString teilnehmer;
            QString nummer;
            // The three kinds name their columns differently, and here they are brought into one
            // name and one number. Pairs join both halves with " / ", for the names and the person
            // numbers in the same order.
            if (gruppe) {
                teilnehmer = text(row, c(QStringLiteral("GRUPPE")));
                nummer = text(row, c(QStringLiteral("GRUPPENNUMMER")));
            }
            else if (doppel) {
                teilnehmer = text(row, c(QStringLiteral("VOLTIGIERER1"))) + QStringLiteral(" / ") +
                             text(row, c(QStringLiteral("VOLTIGIERER2")));
                nummer = text(row, c(QStringLiteral("PERSONENNUMMER1"))) + QStringLiteral(" / ") +
                         text(row, c(QStringLiteral("PERSONENNUMMER2")));
            }
            else {
                teilnehmer = text(row, c(QStringLiteral("VOLTIGIERER")));
                nummer = text(row, c(QStringLiteral("PERSONENNUMMER")));
            }
            // Carries the header's id as its first value, by which the report assigns the row to
            // its form.
            zeilen.rows << QStringList{id,
                                       text(row, c(QStringLiteral("PLATZ"))),
                                       text(row, c(QStringLiteral("ABTEILUNG"))),
                                       teilnehmer,
                                       nummer,
                                       text(row, c(QStringLiteral("VEREIN"))),
                                       text(row, c(QStringLiteral("LK"))),
                                       text(row, c(QStringLiteral("LONGE"))),
                                       text(row, c(QStringLiteral("PERSONENNUMMER_LF"))),
                                       text(row, c(QStringLiteral("PFERD"))),
                                       text(row, c(QStringLiteral("EINTRAGUNGSNUMMER"))),
                                       note(row, c(QStringLiteral("ENDNOTE"))),
                                       note(row, c(QStringLiteral("PFERDENOTE")))};
        }
    }
    // The link refers to both sources by name, so they are set first. ID on either side brings the
    // matching participants under each header.
    report.setDataSource(QStringLiteral("Rangfolgen"), kopf);
    report.setDataSource(QStringLiteral("Zeilen"), zeilen);
    report.setDetail(QStringLiteral("Rangfolgen"), QStringLiteral("Zeilen"), QStringLiteral("ID"),
                     QStringLiteral("ID"));
}
