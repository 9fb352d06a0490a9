/*
 * Reads the entries of one kind with a single joined query and writes them as a text table or a
 * workbook. Ausfuehren holds the path together: ausArgument splits the command's number, the
 * callback supplies a file name, MitEndung completes it, Tabelle reads and sorts, and GridExport
 * writes. Spalten ties each heading to a column name of Sql, so a column renamed in one must be
 * renamed in the other. A column without a valid index turns into empty cells.
 */
#include "app/DatenExport.h"

#include "common/CommonRoutines.h"
#include "forms/GridModels.h"
#include "forms/QuerySource.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

const QString DatenExport::FrageUeberschreiben =
    QStringLiteral("Die Datei existiert bereits. Möchten Sie die Datei überschreiben?");

namespace {
// Each round adds one vaulter's four columns, for 1: ", n.N1, n.V1, n.J1, n.FN_NUMMER1 AS PNR1".
// The leading comma lets the text follow the fixed columns directly. The PNR alias keeps
// n.FN_NUMMER2 apart from the participant's own d.FN_NUMMER2.
QString lineUpColumns()
{
    QString s;
    for (int i = 1; i <= 12; ++i) {
        const QString n = QString::number(i);
        s += QStringLiteral(", n.N%1, n.V%1, n.J%1, n.FN_NUMMER%1 AS PNR%1").arg(n);
    }
    return s;
}

// Pads to three digits: 7 becomes 007, 1234 stays as it is, and a missing number stays blank
// instead of turning into 000.
QString startnrText(const QVariant& v)
{
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toLongLong(), 3, 10, QLatin1Char('0'));
}

QString shown(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Times are caught before the general conversion, which would add the seconds.
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("hh:mm"));
    return v.toString();
}
} // namespace

// NOTEN leads the joins, so a participant entered in no competition does not appear. The LEFT
// JOINs keep entries that have no lunger or horse yet. Both start numbers are read, under
// different names, and Tabelle picks one.
const QString DatenExport::Sql =
    QStringLiteral("SELECT p.NUMMER AS PRUEFUNG, p.DURCHGANG, d.ID, d.ART_ID, d.VEREIN, d.VEREIN2, d.GRUPPE, "
                   "d.NAME, d.VORNAME, d.NAME2, d.VORNAME2, d.GEBJAHR, d.GESCHLECHT, d.STARTNR, d.LK, "
                   "d.FN_NUMMER, d.FN_NUMMER2, d.ANSPRECHPARTNER, d.HANDY, d.TELEFON, d.EMAIL, "
                   "d.LANDESVERBAND, n.DATEN_ID, n.PRUEFUNG_ID, n.PFERDE_ID, n.STARTPLATZ, n.STARTZEIT, "
                   "n.STARTNR AS STARTNR_PRUEFUNG, n.VOLTIS") +
    lineUpColumns() +
    QStringLiteral(", n.GEMELDET, n.STATUS_ID, n.GEDRUCKT, n.STATUS, l.NAME AS LONGE, "
                   "l.FN_NUMMER AS FN_NUMMER_LF, f.NAME AS PFERD, f.FN_NUMMER AS EINTRAGUNGSNR "
                   "FROM NOTEN n JOIN DATEN d ON d.ID = n.DATEN_ID "
                   "JOIN PRUEFUNGEN p ON p.ID = n.PRUEFUNG_ID "
                   "LEFT JOIN LONGENFUEHRER l ON l.ID = n.LONGENFUEHRER_ID "
                   "LEFT JOIN PFERDE f ON f.ID = n.PFERDE_ID "
                   "WHERE d.ART_ID = :ART_ID");

DatenExport::Auftrag DatenExport::ausArgument(int argument)
{
    // 12 gives a spreadsheet of kind 2, and 2 a text file of the same kind. The number is not
    // checked against the known kinds.
    if (argument > 10)
        return {Typ::Excel, argument - 10};
    return {Typ::Text, argument};
}

QString DatenExport::Vorschlag(const Auftrag& auftrag)
{
    static const QStringList namen = {QStringLiteral("Gruppen"), QStringLiteral("Einzel"),
                                      QStringLiteral("Doppel")};
    // value() returns an empty string for a kind outside 1 to 3, so the suggestion is then just
    // "-Daten" with its extension.
    return namen.value(auftrag.art - 1) +
           (auftrag.typ == Typ::Excel ? QStringLiteral("-Daten.xlsx") : QStringLiteral("-Daten.txt"));
}

QString DatenExport::Filter(Typ typ)
{
    return typ == Typ::Excel ? QStringLiteral("Excel-Arbeitsmappe (*.xlsx)")
                             : QStringLiteral("Text-Datei (*.txt)");
}

QString DatenExport::MitEndung(const QString& datei, Typ typ)
{
    // An empty name must stay empty, because Ausfuehren takes it as cancelled. Whatever follows
    // the last dot counts as an extension: "liste" becomes "liste.xlsx" for a spreadsheet,
    // "liste.csv" is kept.
    if (datei.isEmpty() || !QFileInfo(datei).suffix().isEmpty())
        return datei;
    return datei + (typ == Typ::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".txt"));
}

QList<DatenExport::Spalte> DatenExport::Spalten(int art)
{
    const auto s = [](const char* caption, const char* feld) {
        // Captions contain umlauts and are decoded as UTF-8; the column names are plain ASCII.
        return Spalte{QString::fromUtf8(caption), QString::fromLatin1(feld)};
    };
    const QList<Spalte> kopf = {s("Prüfung", "PRUEFUNG"), s("Durchgang", "DURCHGANG")};
    const QList<Spalte> pferdLonge = {s("Longe", "LONGE"), s("Personennr. Longe", "FN_NUMMER_LF"),
                                      s("Pferd", "PFERD"), s("Eintragungsnr.", "EINTRAGUNGSNR")};
    const QList<Spalte> kontakt = {s("Ansprechpartner", "ANSPRECHPARTNER"), s("Handy", "HANDY"),
                                   s("Telefon", "TELEFON"), s("E-Mail", "EMAIL")};
    QList<Spalte> spalten = kopf;
    switch (art) {
    case 1: {
        spalten << s("Gruppe", "GRUPPE") << s("Verein", "VEREIN") << s("Landesverband", "LANDESVERBAND")
                << s("Klasse", "LK") << s("Gruppennr.", "FN_NUMMER");
        spalten << pferdLonge << s("Name 1", "N1") << kontakt;
        // Starts at 2 because "Name 1" already stands before the contact columns. The line-up then
        // follows in blocks: names, first names, years of birth, person numbers.
        for (int i = 2; i <= 12; ++i)
            spalten << Spalte{QStringLiteral("Name %1").arg(i), QStringLiteral("N%1").arg(i)};
        for (int i = 1; i <= 12; ++i)
            spalten << Spalte{QStringLiteral("Vorname %1").arg(i), QStringLiteral("V%1").arg(i)};
        for (int i = 1; i <= 12; ++i)
            spalten << Spalte{QStringLiteral("Jahrgang %1").arg(i), QStringLiteral("J%1").arg(i)};
        for (int i = 1; i <= 12; ++i)
            spalten << Spalte{QStringLiteral("Personennr. %1").arg(i), QStringLiteral("PNR%1").arg(i)};
        break;
    }
    case 2:
        spalten << s("Name", "NAME") << s("Vorname", "VORNAME") << s("Personennr.", "FN_NUMMER")
                << s("Verein", "VEREIN") << s("Landesverband", "LANDESVERBAND") << s("Jahrgang", "GEBJAHR")
                << s("Damen / Herren", "GESCHLECHT") << s("Startnr.", "STARTNR") << s("Klasse", "LK");
        spalten << pferdLonge << kontakt;
        break;
    // Takes kind 3 and also any unknown kind, so the list is never left with just the two leading
    // columns.
    default:
        spalten << s("Name (1. Voltigierer)", "NAME") << s("Vorname (1. Voltigierer)", "VORNAME")
                << s("Personennr. (1. Voltigierer)", "FN_NUMMER") << s("Verein (1. Voltigierer)", "VEREIN")
                << s("Name (2. Voltigierer)", "NAME2") << s("Vorname (2. Voltigierer)", "VORNAME2")
                << s("Personennr. (2. Voltigierer)", "FN_NUMMER2") << s("Verein (2. Voltigierer)", "VEREIN2")
                << s("Landesverband", "LANDESVERBAND") << s("Startnr.", "STARTNR") << s("Klasse", "LK");
        spalten << pferdLonge << kontakt;
        break;
    }
    return spalten;
}

GridExport::Table DatenExport::Tabelle(QuerySource& tx, int art, bool startnrProPruefung)
{
    const QueryResult result = tx.select(Sql, {{QStringLiteral("ART_ID"), art}});
    const auto index = [&result](const QString& name) { return result.column(name); };
    const QList<Spalte> spalten = Spalten(art);
    QList<int> felder;
    for (const Spalte& s : spalten) {
        // Only the index is switched to the competition's number. The column's own name stays
        // STARTNR, by which the output loop below recognises it for three-digit padding.
        QString feld = s.feld;
        if (feld == QLatin1String("STARTNR") && startnrProPruefung)
            feld = QStringLiteral("STARTNR_PRUEFUNG");
        felder << index(feld);
    }

    // Competition, round, then the group or the name and first name, as a grid sorts them.
    QList<QVariantList> rows = result.rows;
    const QCollator& collator = GridTextOrder();
    const QList<int> textKeys =
        art == 1 ? QList<int>{index(QStringLiteral("GRUPPE"))}
                 : QList<int>{index(QStringLiteral("NAME")), index(QStringLiteral("VORNAME"))};
    const int pruefung = index(QStringLiteral("PRUEFUNG"));
    const int durchgang = index(QStringLiteral("DURCHGANG"));
    // Sql has no ORDER BY, so the order is made here; rows with equal keys stay as the query gave
    // them. Numbers are compared as numbers, so 2 comes before 10, and two empty ones count as
    // equal and pass on to the next key. The key columns are read without an index check and must
    // be in the query.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        for (int k : {pruefung, durchgang}) {
            // An empty number comes first, as in a grid.
            const bool an = a[k].isNull(), bn = b[k].isNull();
            if (an != bn)
                return an;
            if (!an && a[k].toLongLong() != b[k].toLongLong())
                return a[k].toLongLong() < b[k].toLongLong();
        }
        for (int k : textKeys) {
            const int c = collator.compare(a[k].toString(), b[k].toString());
            if (c != 0)
                return c < 0;
        }
        return false;
    });

    GridExport::Table table;
    for (const Spalte& s : spalten)
        table.headers << s.caption;
    for (const QVariantList& row : rows) {
        QVariantList values;
        QStringList texts;
        for (int i = 0; i < spalten.size(); ++i) {
            // values keeps the raw data and texts the formatted form; both have one entry per
            // heading, in the same order.
            const QVariant v = felder[i] >= 0 ? row.value(felder[i]) : QVariant();
            values << v;
            texts << (spalten[i].feld == QLatin1String("STARTNR") ? startnrText(v) : shown(v));
        }
        table.values << values;
        table.texts << texts;
    }
    return table;
}

bool DatenExport::Ausfuehren(int argument, QuerySource& tx, bool startnrProPruefung,
                             const std::function<QString(const QString&, Typ)>& dateiWaehlen)
{
    const Auftrag auftrag = ausArgument(argument);
    // The extension is added before the file is looked for, so the question concerns the name that
    // is really written: "liste" typed for text asks about an existing "liste.txt".
    const QString datei = MitEndung(dateiWaehlen(Vorschlag(auftrag), auftrag.typ), auftrag.typ);
    if (datei.isEmpty())
        return false;
    if (QFileInfo::exists(datei)) {
        if (AskYesNo(FrageUeberschreiben) != mrYes)
            return false;
        QFile::remove(datei);
    }
    // Uncommitted changes on tx are discarded here, so a caller that wants to keep them must
    // commit before the call.
    if (tx.inTransaction())
        tx.rollback();
    tx.startTransaction();
    // The destructor runs on every way out, after writing as well as when reading or writing
    // throws. It has to swallow errors, since an exception leaving a destructor ends the program.
    struct RollBack {
        QuerySource& tx;
        ~RollBack()
        {
            // Only read: nothing to keep; an error here must not hide the export's own.
            try {
                if (tx.inTransaction())
                    tx.rollback();
            }
            catch (...) {
            }
        }
    } rollBack{tx};
    const GridExport::Table table = Tabelle(tx, auftrag.art, startnrProPruefung);
    if (auftrag.typ == Typ::Excel)
        GridExport::writeXlsx(table, datei);
    else
        GridExport::writeText(table, datei);
    return true;
}
