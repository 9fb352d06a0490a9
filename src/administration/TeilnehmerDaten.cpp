/*
 * Supplies the SQL texts and field rules for participant records: columns to read and write,
 * required fields, labels and classes. One column list feeds both the select lists and the columns
 * to write, and spalten() adds those of the joined tables. Full list, single refresh and partial
 * first load share that select list, so their rows have the same layout. Only ListeAnfang runs
 * queries itself, through the QuerySource it is given; the other functions just return texts,
 * lists or a URL.
 */
#include "administration/TeilnehmerDaten.h"

#include <algorithm>

namespace TeilnehmerDaten {

namespace {
// Names without table prefix, because Spalten() hands them out as they are and spalten() puts the
// alias in front. A column added here also reaches the print query through DatenSpalten().
const QStringList kDatenSpalten{QStringLiteral("ID"),          QStringLiteral("ART_ID"),
                                QStringLiteral("VEREIN"),      QStringLiteral("VEREIN2"),
                                QStringLiteral("GRUPPE"),      QStringLiteral("NAME"),
                                QStringLiteral("VORNAME"),     QStringLiteral("NAME2"),
                                QStringLiteral("VORNAME2"),    QStringLiteral("GEBJAHR"),
                                QStringLiteral("GESCHLECHT"),  QStringLiteral("STARTNR"),
                                QStringLiteral("STARTNR2"),    QStringLiteral("LK"),
                                QStringLiteral("ZUZAHLEN"),    QStringLiteral("GEZAHLT"),
                                QStringLiteral("FN_NUMMER"),   QStringLiteral("FN_NUMMER2"),
                                QStringLiteral("BEMERKUNG"),   QStringLiteral("ANSPRECHPARTNER"),
                                QStringLiteral("HANDY"),       QStringLiteral("TELEFON"),
                                QStringLiteral("EMAIL"),       QStringLiteral("LANDESVERBAND"),
                                QStringLiteral("FN_NUMMER_AP")};

// The aliases D, N, Pr, B, P, LF and S used here must all be defined by the from clause that
// follows: kVon, or the one written out in ListeAnfang.
QStringList spalten(bool proPruefung)
{
    QStringList cols;
    for (const QString& c : kDatenSpalten) {
        // Only the source table changes; the result column is STARTNR at the same position either
        // way. STARTNR2 doesn't match and stays with D.
        if (c == QLatin1String("STARTNR"))
            cols << (proPruefung ? QStringLiteral("N.STARTNR") : QStringLiteral("D.STARTNR"));
        else
            cols << QStringLiteral("D.") + c;
    }
    cols << QStringLiteral("LF.NAME as LONGE") << QStringLiteral("N.PRUEFUNG_ID as PR_ID")
         << QStringLiteral("N.PFERDE_ID") << QStringLiteral("N.LONGENFUEHRER_ID")
         << QStringLiteral("Pr.NUMMER") << QStringLiteral("Pr.DURCHGANG")
         << QStringLiteral("Pr.BEWERTUNGSBOGEN_ID") << QStringLiteral("S.Beschreibung2 as STATUS")
         << QStringLiteral("B.ANZ_VOLTI_VARIABEL") << QStringLiteral("P.NAME as PFERD")
         << QStringLiteral("P.KOPFNUMMER");
    return cols;
}

// Outer joins throughout, so a participant without an entry still yields one row with nulls in the
// joined columns. A participant with three entries yields three rows.
const QString kVon = QStringLiteral(" from DATEN D"
                                    " left outer join NOTEN N on D.ID = N.Daten_ID"
                                    " left outer join PRUEFUNGEN Pr on N.Pruefung_ID = Pr.ID"
                                    " left outer join BEWERTUNGSBOEGEN B on Pr.Bewertungsbogen_ID = B.ID"
                                    " left outer join PFERDE P on N.Pferde_ID = P.ID"
                                    " left outer join LONGENFUEHRER LF on N.Longenfuehrer_ID = LF.ID"
                                    " left outer join STATUS S on N.Status_ID = S.ID");

QString select(bool proPruefung)
{
    return QStringLiteral("select ") + spalten(proPruefung).join(QStringLiteral(", ")) + kVon;
}
} // namespace

const QStringList& DatenSpalten()
{
    return kDatenSpalten;
}

QString SqlListe(bool startnummerProPruefung)
{
    return select(startnummerProPruefung) + QStringLiteral(" where D.ART_ID = :ART_ID");
}

QueryResult ListeAnfang(QuerySource& source, const QVariantMap& params, bool startnummerProPruefung,
                        int zeilen, int& anzahl)
{
    // The list's rows per competition number (rows without one first), with the entries among
    // them, read narrow; then the rows of the competitions in number order until at least
    // `zeilen` rows are taken, whole competitions: the entries from the competitions (a few
    // index look-ups, not the whole list), the participants without entry on their own.
    static const QString sqlJeNummer =
        QStringLiteral("select Pr.NUMMER, count(N.DATEN_ID), count(*) from DATEN D"
                       " left outer join NOTEN N on D.ID = N.Daten_ID"
                       " left outer join PRUEFUNGEN Pr on N.Pruefung_ID = Pr.ID"
                       " where D.ART_ID = :ART_ID group by Pr.NUMMER");
    struct Nummer {
        QVariant nummer;
        int eintraege = 0;
        int zeilen = 0;
    };
    QList<Nummer> nummern;
    // count(N.DATEN_ID) skips nulls and so counts entries, while count(*) also counts participants
    // without one. In the group with null number, 10 rows with 4 entries therefore mean 6
    // participants without entry.
    for (const QVariantList& r : source.select(sqlJeNummer, params).rows)
        nummern.append({r.value(0), r.value(1).toInt(), r.value(2).toInt()});
    std::sort(nummern.begin(), nummern.end(), [](const Nummer& a, const Nummer& b) {
        // Null sorts before any number and two nulls compare as equal, which keeps the strict
        // ordering std::sort requires. The loop below takes groups from the front and depends on
        // this order.
        if (a.nummer.isNull() || b.nummer.isNull())
            return a.nummer.isNull() && !b.nummer.isNull();
        return a.nummer.toLongLong() < b.nummer.toLongLong();
    });
    anzahl = 0;
    QVariant bis;
    int ohneNummerEintraege = 0;
    int ohneEintrag = 0;
    // Example with zeilen = 50 and groups null: 10, 1: 30, 2: 25, 3: 40 rows. After null and 1 the
    // sum is 40, still below 50, so 2 is taken too and bis ends at 2 with 65 rows. Group 3 is only
    // counted: the loop runs to the end because anzahl must become the size of the whole list,
    // here 105.
    for (const Nummer& n : std::as_const(nummern)) {
        if (anzahl < zeilen) {
            if (n.nummer.isNull()) {
                ohneNummerEintraege = n.eintraege;
                ohneEintrag = n.zeilen - n.eintraege;
            }
            else
                bis = n.nummer;
        }
        anzahl += n.zeilen;
    }
    // One part per kind of row: an "or" of the conditions would make the server read the whole
    // list instead of the competitions' entries.
    const QString eintraege =
        QStringLiteral("select ") + spalten(startnummerProPruefung).join(QStringLiteral(", ")) +
        QStringLiteral(" from PRUEFUNGEN Pr"
                       " join NOTEN N on N.Pruefung_ID = Pr.ID"
                       " join DATEN D on D.ID = N.Daten_ID"
                       " left outer join BEWERTUNGSBOEGEN B on Pr.Bewertungsbogen_ID = B.ID"
                       " left outer join PFERDE P on N.Pferde_ID = P.ID"
                       " left outer join LONGENFUEHRER LF on N.Longenfuehrer_ID = LF.ID"
                       " left outer join STATUS S on N.Status_ID = S.ID"
                       " where D.ART_ID = :ART_ID and ");
    QStringList teile;
    // As the groups are sorted, bis is the highest number taken and one comparison covers the
    // competitions before it. A null number never satisfies <=, hence the separate part for it.
    // The parts exclude one another, so union all takes no row from two of them, and all use
    // spalten(), as a union needs matching columns.
    if (!bis.isNull())
        teile << eintraege + QStringLiteral("Pr.NUMMER <= :BIS");
    if (ohneNummerEintraege > 0)
        teile << eintraege + QStringLiteral("Pr.NUMMER is null");
    if (ohneEintrag > 0)
        teile << select(startnummerProPruefung) +
                     QStringLiteral(" where D.ART_ID = :ART_ID and not exists "
                                    "(select 1 from NOTEN N2 where N2.Daten_ID = D.ID)");
    // Reached when the kind has no rows at all or zeilen is 0 or less.
    if (teile.isEmpty())
        return source.select(SqlListe(startnummerProPruefung), params);
    QVariantMap p = params;
    p.insert(QStringLiteral("BIS"), bis);
    return source.select(teile.join(QStringLiteral(" union all ")), p);
}

// Can return several rows, one per entry of the participant, in the same columns as SqlListe().
QString SqlRefresh(bool startnummerProPruefung)
{
    return select(startnummerProPruefung) + QStringLiteral(" where D.ID=:ID");
}

// STARTNR is dropped by exact name, so STARTNR2 remains in both modes.
QStringList Spalten(bool startnummerProPruefung)
{
    QStringList cols = kDatenSpalten;
    if (startnummerProPruefung)
        cols.removeAll(QStringLiteral("STARTNR"));
    return cols;
}

const QString SqlGetStartNr = QStringLiteral("execute procedure GETSTARTNR(:ART_ID, :INDATEN, :PRUEFUNG_ID)");
const QString SqlTeilnehmerLoeschen = QStringLiteral("execute procedure TEILNEHMERLOESCHEN(:IDATENID)");
const QString FrageLoeschen = QStringLiteral("Wollen Sie den Teilnehmer wirklich löschen?||||Es werden auch "
                                             "dann auch alle bereits eingegebenen Noten etc. "
                                             "gelöscht.");

QStringList Pflichtfelder(int art)
{
    switch (art) {
    case Gruppe:
        return {QStringLiteral("VEREIN"), QStringLiteral("GRUPPE"), QStringLiteral("LK")};
    case Einzel:
        return {QStringLiteral("VEREIN"), QStringLiteral("GESCHLECHT"), QStringLiteral("NAME"),
                QStringLiteral("VORNAME"), QStringLiteral("LK")};
    case Doppel:
        return {QStringLiteral("VEREIN"),  QStringLiteral("VEREIN2"), QStringLiteral("NAME"),
                QStringLiteral("VORNAME"), QStringLiteral("NAME2"),   QStringLiteral("VORNAME2")};
    default:
        return {};
    }
}

// Covers each field Pflichtfelder() can name, plus GEBJAHR, STARTNR and STARTNR2, which no kind
// requires. A newly required field has to be added here too, or a check walking this order won't
// come across it.
QStringList PruefReihenfolge()
{
    return {QStringLiteral("VEREIN"),   QStringLiteral("VEREIN2"),  QStringLiteral("GRUPPE"),
            QStringLiteral("NAME"),     QStringLiteral("NAME2"),    QStringLiteral("VORNAME"),
            QStringLiteral("VORNAME2"), QStringLiteral("GEBJAHR"),  QStringLiteral("GESCHLECHT"),
            QStringLiteral("STARTNR"),  QStringLiteral("STARTNR2"), QStringLiteral("LK")};
}

// Exact, case-sensitive search. A name without a label, such as ID, comes back unchanged.
QString Beschriftung(const QString& field)
{
    static const QList<QPair<QString, QString>> labels{
        {QStringLiteral("VEREIN"), QStringLiteral("Verein")},
        {QStringLiteral("VEREIN2"), QStringLiteral("Verein (2. Voltigierer)")},
        {QStringLiteral("GRUPPE"), QStringLiteral("Gruppe")},
        {QStringLiteral("NAME"), QStringLiteral("Name")},
        {QStringLiteral("VORNAME"), QStringLiteral("Vorname")},
        {QStringLiteral("NAME2"), QStringLiteral("Name (2. Voltigierer)")},
        {QStringLiteral("VORNAME2"), QStringLiteral("Vorname (2. Voltigierer)")},
        {QStringLiteral("GEBJAHR"), QStringLiteral("Jahrgang")},
        {QStringLiteral("GESCHLECHT"), QStringLiteral("Dame / Herr")},
        {QStringLiteral("STARTNR"), QStringLiteral("Startnr.")},
        {QStringLiteral("STARTNR2"), QStringLiteral("Startnr.")},
        {QStringLiteral("LK"), QStringLiteral("Klasse")},
        {QStringLiteral("ZUZAHLEN"), QStringLiteral("Zu zahlen")},
        {QStringLiteral("GEZAHLT"), QStringLiteral("Gezahlt")},
        {QStringLiteral("FN_NUMMER"), QStringLiteral("FN-Nr.")},
        {QStringLiteral("FN_NUMMER2"), QStringLiteral("FN-Nr. (2. Voltigierer)")},
        {QStringLiteral("BEMERKUNG"), QStringLiteral("Bemerkung")},
        {QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("Ansprechp.")},
        {QStringLiteral("HANDY"), QStringLiteral("Handy")},
        {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail")},
        {QStringLiteral("LANDESVERBAND"), QStringLiteral("Landesvb.")},
        {QStringLiteral("FN_NUMMER_AP"), QStringLiteral("FN-Nr. AP")},
    };
    for (const auto& [f, l] : labels) {
        if (f == field)
            return l;
    }
    return field;
}

// The default branch serves pairs and also any unknown kind, so the result is never empty.
QStringList Klassen(int art)
{
    switch (art) {
    case Gruppe:
        return {QStringLiteral("S"),      QStringLiteral("M**"), QStringLiteral("M*"), QStringLiteral("L18"),
                QStringLiteral("L"),      QStringLiteral("A16"), QStringLiteral("A"),  QStringLiteral("E"),
                QStringLiteral("Junior"), QStringLiteral("NW")};
    case Einzel:
        return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("NW")};
    default:
        return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("NW")};
    }
}

// These five are the columns in kDatenSpalten that have a counterpart ending in 2. Fields that
// exist once, such as LK, aren't exchanged.
QList<QPair<QString, QString>> DoppelTausch()
{
    return {{QStringLiteral("FN_NUMMER"), QStringLiteral("FN_NUMMER2")},
            {QStringLiteral("NAME"), QStringLiteral("NAME2")},
            {QStringLiteral("VORNAME"), QStringLiteral("VORNAME2")},
            {QStringLiteral("VEREIN"), QStringLiteral("VEREIN2")},
            {QStringLiteral("STARTNR"), QStringLiteral("STARTNR2")}};
}

// Blank input becomes a null string; other text is returned untouched, including blanks around it.
QString KlasseBereinigt(const QString& klasse)
{
    return klasse.trimmed().isEmpty() ? QString() : klasse;
}

QUrl MailtoUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Letters, digits, "-", ".", "_", "~" and the excepted "@" stay literal, while "?" becomes %3F
    // and "," becomes %2C. The encoded text is pure ASCII, so fromLatin1 loses nothing, and
    // StrictMode makes QUrl take it as it stands instead of correcting it.
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed, "@")),
                QUrl::StrictMode);
}

} // namespace TeilnehmerDaten
