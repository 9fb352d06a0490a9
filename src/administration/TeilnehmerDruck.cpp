/*
 * Turns query results into the tables of ready-made texts that the participant reports print.
 * Query rows first pass through zeilen(), which keys them by upper-case column name; the builders
 * then pick values by field name and format them. Felder() fixes the column order of the
 * participant list, behind which Teilnehmerdaten() appends its row keys. Pruefungen() and
 * Voltigierer() work on that finished table, not on the query, so it must be built first. In each
 * builder the order of the texts must match the order of the field names.
 */
#include "administration/TeilnehmerDruck.h"
#include "administration/TeilnehmerDaten.h"

#include "common/Money.h"
#include "forms/QuerySource.h"
#include "forms/Report.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QTime>

namespace TeilnehmerDruck {

namespace {

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Pads to three digits, so 7 prints as 007, while 1234 keeps all its digits. Null prints as
// nothing rather than 000.
QString dreistellig(const QVariant& v)
{
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toInt(), 3, 10, QLatin1Char('0'));
}

// Null gives an empty text, so a missing amount doesn't look like an amount of zero.
QString betrag(const QVariant& v)
{
    return v.isNull() ? QString() : Money::fromVariant(v).toPlainText();
}

// The rows of a result as maps by upper-case column name.
QList<QVariantMap> zeilen(const QueryResult& r)
{
    QList<QVariantMap> result;
    for (const QVariantList& row : r.rows) {
        QVariantMap m;
        // Upper-casing lets the builders look up fixed names however the server spells them. Of
        // two columns with the same name the later one would win, so the queries have to rename
        // clashing columns, as with P.NAME to PFERD and LF.NAME to LONGE.
        for (int i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns[i].name.toUpper(), row.value(i));
        result << m;
    }
    return result;
}

// Chooses the format by field name: a DATUM of 3 May 2024 becomes "03. Mai 2024", with the month
// in German whatever the system locale, and STARTZEIT is cut to hours and minutes.
QString formatiert(const QString& feld, const QVariant& v)
{
    if (v.isNull())
        return {};
    if (feld == QLatin1String("DATUM"))
        return QLocale(QLocale::German).toString(v.toDate(), QStringLiteral("dd. MMMM yyyy"));
    if (feld == QLatin1String("STARTZEIT"))
        return v.toTime().toString(QStringLiteral("HH:mm"));
    if (feld == QLatin1String("STARTNR") || feld == QLatin1String("STARTNR2"))
        return dreistellig(v);
    return v.toString();
}
} // namespace

QString Vorlage(int art)
{
    return art == 1   ? QStringLiteral("Templates/Tng.rtm")
           : art == 2 ? QStringLiteral("Templates/Tne.rtm")
                      : QStringLiteral("Templates/Tnd.rtm");
}

const QString VorlageQuittung = QStringLiteral("Templates/Quittung.rtm");

// The comma joins with their conditions in the where clause drop participants without an entry,
// while horse and lunger are outer joined and may be missing. The order by sets the print order,
// which the tables derived from the result keep.
QString SqlDruck(bool startnummerProPruefung)
{
    QStringList cols{QStringLiteral("Pr.TITEL"), QStringLiteral("Pr.DATUM"), QStringLiteral("Pr.NUMMER"),
                     QStringLiteral("Pr.DURCHGANG")};
    for (const QString& c : TeilnehmerDaten::DatenSpalten())
        cols << ((c == QLatin1String("STARTNR") && startnummerProPruefung) ? QStringLiteral("N.STARTNR")
                                                                           : QStringLiteral("D.") + c);
    cols << QStringLiteral("P.NAME as PFERD") << QStringLiteral("P.FN_NUMMER as EINTRAGUNGSNR")
         << QStringLiteral("N.DATEN_ID") << QStringLiteral("N.PRUEFUNG_ID") << QStringLiteral("N.PFERDE_ID")
         << QStringLiteral("N.STARTPLATZ") << QStringLiteral("N.STARTZEIT") << QStringLiteral("N.VOLTIS");
    // Adds 36 columns: N.N1 to N.N12, N.V1 to N.V12 and N.J1 to N.J12. The N before the dot is the
    // table alias, the letter after it belongs to the column name.
    for (const char* c : {"N", "V", "J"}) {
        for (int i = 1; i <= 12; ++i)
            cols << QStringLiteral("N.%1%2").arg(QLatin1String(c)).arg(i);
    }
    cols << QStringLiteral("N.GEMELDET") << QStringLiteral("N.STATUS_ID") << QStringLiteral("N.GEDRUCKT")
         << QStringLiteral("N.STATUS") << QStringLiteral("LF.NAME as LONGE")
         << QStringLiteral("LF.FN_NUMMER as FN_NUMMER_LF");
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM Daten D, Noten N left outer join Pferde P on N.Pferde_ID = P.ID"
                          " left outer join Longenfuehrer LF on N.Longenfuehrer_ID = LF.ID, Pruefungen Pr"
                          " WHERE D.ID = N.Daten_ID AND D.ART_ID = :ART_ID AND Pr.ID = N.Pruefung_ID"
                          " ORDER BY Pr.Nummer, Pr.Durchgang, D.Verein, N.Pferde_ID, D.Name, D.Vorname");
}

const QString SqlVeranstaltung = QStringLiteral("SELECT * from Conf");
const QString SqlDaten = QStringLiteral("SELECT * from Daten where Art_ID = :Art_ID");
// The alias Gesamt keeps the participant's own ZuZahlen from colliding with the fee item's
// ZuZahlen in zeilen(). CONF has no join condition, so there is one row per fee item only as long
// as CONF holds a single row.
const QString SqlQuittung = QStringLiteral(
    "SELECT k.Bezeichnung, k.Sortierung, n.Anzahl, n.ZuZahlen, c.Veranstalter, c.DatumText, c.VeranstOrt, "
    "d.ZuZahlen Gesamt, d.Gezahlt, d.Verein, d.Ansprechpartner FROM KASSE K, NENNGELD N, CONF C, DATEN D "
    "WHERE D.ID = :ID and k.ID = n.Kassen_ID and n.Daten_ID = D.ID and n.ZuZahlen > 0 "
    "ORDER BY Sortierung nulls last, Bezeichnung");

// Positions matter here as much as names: the last loop offers fields by index, and Pruefungen()
// reads indexes 0 to 3 as TITEL, DATUM, NUMMER and DURCHGANG. A field inserted in the middle
// shifts the ranges behind it.
QList<Feld> Felder(int art)
{
    const bool gruppe = art == 1, doppel = art == 3;
    QList<Feld> f{
        {QStringLiteral("TITEL"), QStringLiteral("Name der Prüfung")},
        {QStringLiteral("DATUM"), QStringLiteral("Datum")},
        {QStringLiteral("NUMMER"), QStringLiteral("Prüfungsnr.")},
        {QStringLiteral("DURCHGANG"), QStringLiteral("Durchgang")},
        {QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("Ansprechpartner")},
        {QStringLiteral("LANDESVERBAND"), QStringLiteral("Landesverband")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail")},
        {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
        {QStringLiteral("HANDY"), QStringLiteral("Handy")},
        {QStringLiteral("FN_NUMMER"), gruppe   ? QStringLiteral("Gruppennr.")
                                      : doppel ? QStringLiteral("Personennr. (1. Voltigierer)")
                                               : QStringLiteral("Personennr.")},
        {QStringLiteral("STARTPLATZ"), QStringLiteral("Startplatz")},
        {QStringLiteral("STARTZEIT"), QStringLiteral("Startzeit")},
        {QStringLiteral("VEREIN"),
         doppel ? QStringLiteral("Verein (1. Voltigierer)") : QStringLiteral("Verein")},
        {QStringLiteral("NAME"),
         doppel ? QStringLiteral("Name (1. Voltigierer)") : QStringLiteral("Name des Voltigierers")},
        {QStringLiteral("VORNAME"),
         doppel ? QStringLiteral("Vorname (1. Voltigierer)") : QStringLiteral("Vorname des Voltigierers")},
        {QStringLiteral("NAME2"), QStringLiteral("Name (2. Voltigierer)")},
        {QStringLiteral("VORNAME2"), QStringLiteral("Vorname (2. Voltigierer)")},
        {QStringLiteral("VEREIN2"), QStringLiteral("Verein (2. Voltigierer)")},
        {QStringLiteral("FN_NUMMER2"), QStringLiteral("Personennr. (2. Voltigierer)")},
        {QStringLiteral("GEBJAHR"), QStringLiteral("Jahrgang")},
        {QStringLiteral("STARTNR"), QStringLiteral("Startnr.")},
        {QStringLiteral("GESCHLECHT"), QStringLiteral("D / H")},
        {QStringLiteral("LK"), QStringLiteral("Klasse")},
        {QStringLiteral("PFERD"), QStringLiteral("Pferd")},
        {QStringLiteral("EINTRAGUNGSNR"), QStringLiteral("Eintragungsnr.")},
        {QStringLiteral("LONGE"), QStringLiteral("Longe")},
        {QStringLiteral("FN_NUMMER_LF"), QStringLiteral("Personennr. (Longe)")},
        {QStringLiteral("Volti1"), gruppe ? QStringLiteral("Voltigierer 1") : QStringLiteral("Voltigierer")},
        {QStringLiteral("GRUPPE"), QStringLiteral("Gruppe")},
        {QStringLiteral("VOLTIS"), QStringLiteral("Anzahl Voltigierer")}};
    // The 30 fields above are followed by N1 to N12 at 30 to 41, V1 to V12 at 42 to 53 and J1 to
    // J12 at 54 to 65. Volti2 to Volti12 then take 66 to 76 and STARTNR2 takes 77.
    for (const auto& [prefix, label] :
         {std::pair{"N", "Name des Voltigierers "}, std::pair{"V", "Vorname des Voltigierers "},
          std::pair{"J", "Jahrgang des Voltigierers "}}) {
        for (int i = 1; i <= 12; ++i)
            f << Feld{QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i),
                      QString::fromUtf8(label) + QString::number(i)};
    }
    for (int i = 2; i <= 12; ++i)
        f << Feld{QStringLiteral("Volti%1").arg(i), QStringLiteral("Voltigierer %1").arg(i)};
    f << Feld{QStringLiteral("STARTNR2"), QStringLiteral("Startnr. (2. Voltigierer)")};
    // Always offered: positions 0 to 12 and 22 to 27; the rest by kind; 77 never.
    for (int pos = 0; pos < f.size(); ++pos) {
        bool offered = pos <= 12 || (pos >= 22 && pos <= 27);
        // Groups add GRUPPE, VOLTIS and the numbered vaulter fields; pairs add NAME to GEBJAHR;
        // single vaulters add NAME, VORNAME, GEBJAHR, STARTNR and GESCHLECHT. Fields not offered
        // stay in the list, so the table has the same columns for each kind.
        if (gruppe)
            offered = offered || (pos >= 28 && pos <= 76);
        else if (doppel)
            offered = offered || (pos >= 13 && pos <= 19);
        else
            offered = offered || pos == 13 || pos == 14 || pos == 19 || pos == 20 || pos == 21;
        f[pos].angeboten = offered && pos != 77;
    }
    return f;
}

// Returns 12 texts for each kind: a group fills one per place, single vaulters and pairs fill one
// or two, and empty strings pad the rest.
QStringList Voltis(int art, const QVariantMap& row)
{
    QStringList v;
    // Two missing names still give a single blank, not an empty text, which is why Voltigierer()
    // trims before it tests for emptiness.
    auto name = [&](const QString& vorname, const QString& nachname) {
        return text(row.value(vorname)) + QLatin1Char(' ') + text(row.value(nachname));
    };
    if (art == 1) {
        for (int i = 1; i <= 12; ++i) {
            QString s = name(QStringLiteral("V%1").arg(i), QStringLiteral("N%1").arg(i));
            const QString jahr = text(row.value(QStringLiteral("J%1").arg(i)));
            // With year 2010 the text ends in "(2010)"; without a year no empty brackets appear.
            if (!jahr.isEmpty())
                s += QStringLiteral(" (") + jahr + QLatin1Char(')');
            v << s;
        }
        return v;
    }
    v << name(QStringLiteral("VORNAME"), QStringLiteral("NAME"));
    if (art == 3)
        v << name(QStringLiteral("VORNAME2"), QStringLiteral("NAME2"));
    while (v.size() < 12)
        v << QString();
    return v;
}

ReportData Teilnehmerdaten(const QueryResult& r, int art)
{
    ReportData d;
    const QList<Feld> felder = Felder(art);
    for (const Feld& f : felder)
        d.fields << f.name;
    // The row keys for grouping, behind the pipeline's own fields.
    d.fields << QStringLiteral("DATEN_ID") << QStringLiteral("PRUEFUNG_ID") << QStringLiteral("ZEILE");
    for (const QVariantMap& row : zeilen(r)) {
        const QStringList voltis = Voltis(art, row);
        QStringList texte;
        for (const Feld& f : felder) {
            // The number after the five letters selects the vaulter: Volti12 gives 12 - 1 = 11,
            // the last index. The comparison is case-sensitive, so VOLTIS takes the other branch
            // and is read from its column.
            if (f.name.startsWith(QLatin1String("Volti")))
                texte << voltis.value(f.name.mid(5).toInt() - 1);
            else
                texte << formatiert(f.name, row.value(f.name.toUpper()));
        }
        // ZEILE joins both ids: participant 17 in competition 4 gives "17.4". Without the dot, 17
        // and 4 would produce the same key as 1 and 74.
        texte << text(row.value(QStringLiteral("DATEN_ID"))) << text(row.value(QStringLiteral("PRUEFUNG_ID")))
              << text(row.value(QStringLiteral("DATEN_ID"))) + QLatin1Char('.') +
                     text(row.value(QStringLiteral("PRUEFUNG_ID")));
        d.rows << texte;
    }
    return d;
}

// Keeps the first row of each competition, so ids 5, 5, 8, 5 give 5 and 8 in the order of the
// list.
ReportData Pruefungen(const ReportData& teilnehmerdaten)
{
    ReportData d;
    d.fields = {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("TITEL"), QStringLiteral("DATUM"),
                QStringLiteral("NUMMER"), QStringLiteral("DURCHGANG")};
    // Looked up by name because the id stands behind the fields of Felder(), whereas 0 to 3 below
    // are fixed positions within them.
    const int id = static_cast<int>(teilnehmerdaten.fields.indexOf(QStringLiteral("PRUEFUNG_ID")));
    QSet<QString> gesehen;
    for (const QStringList& row : teilnehmerdaten.rows) {
        const QString pr = row.value(id);
        if (gesehen.contains(pr))
            continue;
        gesehen.insert(pr);
        d.rows << QStringList{pr, row.value(0), row.value(1), row.value(2), row.value(3)};
    }
    return d;
}

ReportData Voltigierer(const ReportData& teilnehmerdaten)
{
    ReportData d;
    d.fields = {QStringLiteral("ZEILE"), QStringLiteral("Volti")};
    const qsizetype zeile = teilnehmerdaten.fields.indexOf(QStringLiteral("ZEILE"));
    // The positions aren't contiguous, Volti1 being at 27 and Volti2 at 66, so each is looked up
    // by name, once before the rows are walked.
    QList<qsizetype> voltis;
    for (int i = 1; i <= 12; ++i)
        voltis << teilnehmerdaten.fields.indexOf(QStringLiteral("Volti%1").arg(i));
    for (const QStringList& row : teilnehmerdaten.rows) {
        for (const qsizetype feld : voltis) {
            const QString volti = row.value(feld).trimmed();
            if (!volti.isEmpty())
                d.rows << QStringList{row.value(zeile), volti};
        }
    }
    return d;
}

// Only a value that reads as the number 1, blanks around it allowed, gives "SM ". Null and
// non-numeric values leave ok false and get "CVN ", as do other numbers.
QString Typ(const QVariant& istSm, const QString& ort)
{
    bool ok = false;
    const int sm = istSm.toString().trimmed().toInt(&ok);
    return (ok && sm == 1 ? QStringLiteral("SM ") : QStringLiteral("CVN ")) + ort;
}

ReportData Veranstaltungsdaten(const QueryResult& r)
{
    ReportData d;
    d.fields = {QStringLiteral("VERANSTALTER"), QStringLiteral("VEREINSNUMMER"),   QStringLiteral("VNR"),
                QStringLiteral("VERANSTORT"),   QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("ADRESSE"),
                QStringLiteral("DATUMTEXT"),    QStringLiteral("ISTSM"),           QStringLiteral("Typ")};
    for (const QVariantMap& row : zeilen(r)) {
        QStringList texte;
        // Stops one short of the end: the last field, Typ, is computed from ISTSM and VERANSTORT.
        for (int i = 0; i < d.fields.size() - 1; ++i)
            texte << text(row.value(d.fields[i]));
        texte << Typ(row.value(QStringLiteral("ISTSM")), text(row.value(QStringLiteral("VERANSTORT"))));
        d.rows << texte;
    }
    return d;
}

ReportData Daten(const QueryResult& r, int art)
{
    ReportData d;
    d.fields = {QStringLiteral("VEREIN"), QStringLiteral("GRUPPE"),  QStringLiteral("NAME"),
                QStringLiteral("NAME2"),  QStringLiteral("VORNAME"), QStringLiteral("VORNAME2"),
                QStringLiteral("LK"),     QStringLiteral("Volti1"),  QStringLiteral("Volti2"),
                QStringLiteral("Klasse")};
    // Prefix and LK form the class text: LK "M" gives "E-M" for a single vaulter and "PdD-M" for a
    // pair. Without LK just the prefix is printed.
    const QString klasse = art == 1   ? QStringLiteral("G-")
                           : art == 2 ? QStringLiteral("E-")
                                      : QStringLiteral("PdD-");
    for (const QVariantMap& row : zeilen(r)) {
        QStringList texte;
        // The first seven field names are also column names; the three after them are computed
        // below, in the order of d.fields.
        for (int i = 0; i < 7; ++i)
            texte << text(row.value(d.fields[i]));
        texte << text(row.value(QStringLiteral("VORNAME"))) + QLatin1Char(' ') +
                     text(row.value(QStringLiteral("NAME")))
              << text(row.value(QStringLiteral("VORNAME2"))) + QLatin1Char(' ') +
                     text(row.value(QStringLiteral("NAME2")))
              << klasse + text(row.value(QStringLiteral("LK")));
        d.rows << texte;
    }
    return d;
}

// Total, paid and open amounts belong to the participant and repeat on each fee row; the total is
// read from the participant record, not summed from the printed items. With no fee item the table
// has no rows.
ReportData Quittung(const QueryResult& r)
{
    ReportData d;
    d.fields = {
        QStringLiteral("BEZEICHNUNG"),  QStringLiteral("ANZAHL"),         QStringLiteral("ZUZAHLEN"),
        QStringLiteral("VERANSTALTER"), QStringLiteral("DATUMTEXT"),      QStringLiteral("VERANSTORT"),
        QStringLiteral("GEZAHLT"),      QStringLiteral("Offen"),          QStringLiteral("GESAMT"),
        QStringLiteral("VEREIN"),       QStringLiteral("ANSPRECHPARTNER")};
    for (const QVariantMap& row : zeilen(r)) {
        // A missing payment counts as nothing paid.
        const Money gesamt = Money::fromVariant(row.value(QStringLiteral("GESAMT")));
        const QVariant gezahltWert = row.value(QStringLiteral("GEZAHLT"));
        // With a total of 50 and 20 paid, 30 is open; with a null payment the full 50 is.
        const Money gezahlt = gezahltWert.isNull() ? Money() : Money::fromVariant(gezahltWert);
        d.rows << QStringList{text(row.value(QStringLiteral("BEZEICHNUNG"))),
                              text(row.value(QStringLiteral("ANZAHL"))),
                              betrag(row.value(QStringLiteral("ZUZAHLEN"))),
                              text(row.value(QStringLiteral("VERANSTALTER"))),
                              text(row.value(QStringLiteral("DATUMTEXT"))),
                              text(row.value(QStringLiteral("VERANSTORT"))),
                              gezahlt.toPlainText(),
                              (gesamt - gezahlt).toPlainText(),
                              gesamt.toPlainText(),
                              text(row.value(QStringLiteral("VEREIN"))),
                              text(row.value(QStringLiteral("ANSPRECHPARTNER")))};
    }
    return d;
}

} // namespace TeilnehmerDruck
