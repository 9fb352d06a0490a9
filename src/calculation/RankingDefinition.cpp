/*
 * Builds and runs the SQL behind a new ranking: the choices offered for it, the overlap test and
 * the creation call. Competitions and classes go into the SQL as a fixed number of named
 * parameters, so the text stays the same for every selection, and the binding code must use
 * exactly the names that the text builders wrote. All statements run in the one transaction given
 * to the constructor, and nothing here commits it. Only Anlegen sets a savepoint, because it alone
 * writes.
 */
#include "calculation/RankingDefinition.h"

#include "calculation/EntryScoreReader.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <algorithm>

using namespace RankingWizardRules;

namespace {

// Kinds 1 to 3 select by the competition's own kind, 4 takes kind 1 competitions with a matching
// sheet, 5 takes every row of the join, and any other value gives no rows. The inner join leaves
// out a competition without a sheet, even for 5. The casts give the parameter a type where it is
// compared only with literals.
const char* const PruefungenSql =
    "SELECT P.ID, P.NUMMER, P.TITEL, P.RICHTERANZAHL, P.PFERDERICHTER, P.BEWERTUNGSBOGEN_ID, P.ISTLPO"
    " FROM PRUEFUNGEN P JOIN BEWERTUNGSBOEGEN B ON B.ID = P.BEWERTUNGSBOGEN_ID"
    " WHERE (CAST(:ART AS INTEGER) BETWEEN 1 AND 3 AND P.PRUEFUNGSART_ID = :ART)"
    " OR (CAST(:ART AS INTEGER) = 4 AND P.PRUEFUNGSART_ID = 1 AND B.PRUEFUNGSART_ID = 1"
    "     AND B.ANZ_UEB_PFLICHT > 0)"
    " OR CAST(:ART AS INTEGER) = 5"
    " ORDER BY P.NUMMER, P.ID";

// The competitions of a selection as bound parameters PR1 .. PR30 (NULL where none).
QString pruefungenIn()
{
    // Numbering starts at 1 and must agree with bindPruefungen. Use the list only with IN: a NULL
    // in it matches nothing there, but under NOT IN it would reject every row.
    QStringList p;
    for (int i = 1; i <= MaxPruefungen; ++i)
        p << QStringLiteral(":PR%1").arg(i);
    return QStringLiteral("(") + p.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The same list for the classes, LK1 up to MaxKlassen. The cast sets the type of each parameter
// itself instead of leaving it to the column it is compared with.
QString klassenIn()
{
    QStringList p;
    for (int i = 1; i <= MaxKlassen; ++i)
        p << QStringLiteral("CAST(:LK%1 AS VARCHAR(8))").arg(i);
    return QStringLiteral("(") + p.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Sets every PR parameter, also the unused ones. Ids 12 and 15 give PR1 = 12, PR2 = 15 and NULL
// from PR3 on; an empty list gives only NULLs, so the query finds nothing.
void bindPruefungen(Statement& q, const QList<int>& ids)
{
    for (int i = 0; i < MaxPruefungen; ++i)
        q.param(QStringLiteral("PR%1").arg(i + 1)) = i < ids.size() ? Value(ids[i]) : Value();
}

// Runs a query whose SQL ends in the pruefungenIn() list and collects its first column. The order
// is whatever the database delivers, so the callers sort.
QStringList distinctTexts(Transaction& tr, const QString& sql, const QList<int>& pruefungen)
{
    Statement q(tr, sql);
    bindPruefungen(q, pruefungen);
    // Only the class query has this parameter; the gender query shares the helper without it.
    if (q.paramNames().contains(QStringLiteral("OHNE")))
        q.param(QStringLiteral("OHNE")) = Value(OhneKlasse);
    q.execute();
    QStringList result;
    while (q.next())
        result << q.field(0).toString();
    return result;
}

} // namespace

QList<Pruefung> RankingDefinition::Pruefungen(int art)
{
    Statement q(m_transaction, QLatin1String(PruefungenSql));
    q.param(QStringLiteral("ART")) = Value(art);
    q.execute();
    QList<Pruefung> result;
    while (q.next()) {
        Pruefung p;
        // The indexes follow the select list of PruefungenSql, so the two must change together. A
        // NULL number becomes 0 through IntOf.
        p.ID = IntOf(q.field(0));
        p.NUMMER = IntOf(q.field(1));
        p.TITEL = q.field(2).toString();
        p.RICHTERANZAHL = IntOf(q.field(3));
        p.PFERDERICHTER = IntOf(q.field(4));
        p.BEWERTUNGSBOGEN_ID = IntOf(q.field(5));
        p.ISTLPO = q.field(6).toString();
        result << p;
    }
    return result;
}

QStringList RankingDefinition::Klassen(const QList<int>& pruefungen)
{
    // An empty class and none at all are the same to the office: the entry has no class.
    QStringList klassen = distinctTexts(
        m_transaction,
        QStringLiteral("SELECT DISTINCT COALESCE(NULLIF(TRIM(D.LK), ''), CAST(:OHNE AS VARCHAR(8)))"
                       " FROM DATEN D JOIN NOTEN N ON N.DATEN_ID = D.ID WHERE N.PRUEFUNG_ID IN ") +
            pruefungenIn(),
        pruefungen);
    // The marker for "no class" is taken out before sorting and put back afterwards, so it comes
    // last whatever its text sorts like: L, OhneKlasse, A becomes A, L, OhneKlasse.
    const bool ohne = klassen.removeAll(OhneKlasse) > 0;
    std::sort(klassen.begin(), klassen.end());
    if (ohne)
        klassen << OhneKlasse;
    return klassen;
}

QStringList RankingDefinition::Geschlechter(const QList<int>& pruefungen)
{
    // COALESCE and TRIM fold NULL and blanks into one empty text, so DISTINCT returns it once, and
    // it sorts to the front.
    QStringList g = distinctTexts(
        m_transaction,
        QStringLiteral("SELECT DISTINCT TRIM(COALESCE(D.GESCHLECHT, ''))"
                       " FROM DATEN D JOIN NOTEN N ON N.DATEN_ID = D.ID WHERE N.PRUEFUNG_ID IN ") +
            pruefungenIn(),
        pruefungen);
    std::sort(g.begin(), g.end());
    return g;
}

bool RankingDefinition::Ueberschneidung(const Parameter& p)
{
    // Both EXISTS must hold for the same ranking R: sharing a class with one ranking and a
    // competition with another is no overlap. The gender condition counts for kind 2 alone; for
    // other kinds its first branch is already true. One row answers the question, hence FIRST 1.
    const QString sql =
        QStringLiteral(
            "SELECT FIRST 1 R.ID FROM RANGFOLGEN R WHERE R.TEMP = '0' AND R.ART_ID = :ART"
            " AND EXISTS (SELECT 1 FROM RANGFOLGENLK L WHERE L.RANGFOLGEN_ID = R.ID AND L.LK IN ") +
        klassenIn() +
        QStringLiteral(") AND EXISTS (SELECT 1 FROM RANGFOLGENPR X WHERE X.RANGFOLGEN_ID = R.ID"
                       " AND X.PRUEFUNG_ID IN ") +
        pruefungenIn() +
        QStringLiteral(") AND (CAST(:ART AS INTEGER) <> 2"
                       " OR (CAST(:GESCHLECHT AS VARCHAR(2)) = 'DH' AND (R.DAMEN = '1' OR R.HERREN = '1'))"
                       " OR (CAST(:GESCHLECHT AS VARCHAR(2)) = 'D' AND R.DAMEN = '1')"
                       " OR (CAST(:GESCHLECHT AS VARCHAR(2)) = 'H' AND R.HERREN = '1'))");
    Statement q(m_transaction, sql);
    q.param(QStringLiteral("ART")) = Value(p.IPRUEFUNGSART);
    // Closes the gaps before binding: slots 12, 0, 15 become PR1 = 12 and PR2 = 15, with NULL
    // after them.
    QList<int> ids;
    for (int id : p.PR)
        if (id > 0)
            ids << id;
    bindPruefungen(q, ids);
    for (int i = 0; i < MaxKlassen; ++i) {
        const QString& lk = p.LK[static_cast<std::size_t>(i)];
        // An unused slot is bound as NULL, not as an empty text, so it cannot match a ranking
        // stored with an empty class.
        q.param(QStringLiteral("LK%1").arg(i + 1)) = lk.isEmpty() ? Value() : Value(lk);
    }
    // Both genders: any ranking for women or men; women only: those for women; else those for men.
    const QString geschlecht = p.IDAMEN && p.IHERREN ? QStringLiteral("DH")
                               : p.IDAMEN            ? QStringLiteral("D")
                                                     : QStringLiteral("H");
    q.param(QStringLiteral("GESCHLECHT")) = Value(geschlecht);
    q.execute();
    return q.next();
}

int RankingDefinition::Anlegen(const Parameter& p, const std::function<void(int)>& calculate)
{
    // The procedure takes its arguments by position, so this order matters; the names only connect
    // each placeholder with its binding below.
    QStringList params = {QStringLiteral(":IPRUEFUNGSART"),
                          QStringLiteral(":IABTEILUNGEN"),
                          QStringLiteral(":IRICHTERANZAHL"),
                          QStringLiteral(":IPFERDERICHTER"),
                          QStringLiteral(":IPFLICHT"),
                          QStringLiteral(":IKUER"),
                          QStringLiteral(":IGETEILTESRICHTEN"),
                          QStringLiteral(":ISUMMEBILDEN"),
                          QStringLiteral(":ITITEL")};
    for (int i = 1; i <= MaxPruefungen; ++i)
        params << QStringLiteral(":PR%1").arg(i);
    for (int i = 1; i <= MaxKlassen; ++i)
        params << QStringLiteral(":LK%1").arg(i);
    params << QStringLiteral(":IDAMEN") << QStringLiteral(":IHERREN") << QStringLiteral(":ITEMP");
    const QString sql =
        QStringLiteral("EXECUTE PROCEDURE RANGFOLGEERSTELLEN(") + params.join(QStringLiteral(", ")) + ')';

    // Flags travel as the texts "1" and "0", the form the overlap query also compares with.
    auto flag = [](bool b) { return Value(b ? QStringLiteral("1") : QStringLiteral("0")); };
    const QString savepoint = QStringLiteral("RANGFOLGE_NEU");
    // Set outside the try block: if this fails, there is no savepoint to go back to and the error
    // goes straight to the caller.
    m_transaction.savepoint(savepoint);
    int id = 0;
    try {
        Statement q(m_transaction, sql);
        q.param(QStringLiteral("IPRUEFUNGSART")) = Value(p.IPRUEFUNGSART);
        q.param(QStringLiteral("IABTEILUNGEN")) = Value(p.IABTEILUNGEN);
        q.param(QStringLiteral("IRICHTERANZAHL")) = Value(p.IRICHTERANZAHL);
        q.param(QStringLiteral("IPFERDERICHTER")) = Value(p.IPFERDERICHTER);
        q.param(QStringLiteral("IPFLICHT")) = flag(p.IPFLICHT);
        q.param(QStringLiteral("IKUER")) = flag(p.IKUER);
        q.param(QStringLiteral("IGETEILTESRICHTEN")) = flag(p.IGETEILTESRICHTEN);
        q.param(QStringLiteral("ISUMMEBILDEN")) = flag(p.ISUMMEBILDEN);
        q.param(QStringLiteral("ITITEL")) = Value(p.ITITEL);
        // Here the slots are passed as they stand, with zeros and empty texts, unlike in
        // Ueberschneidung.
        for (int i = 0; i < MaxPruefungen; ++i)
            q.param(QStringLiteral("PR%1").arg(i + 1)) = Value(p.PR[static_cast<std::size_t>(i)]);
        for (int i = 0; i < MaxKlassen; ++i)
            q.param(QStringLiteral("LK%1").arg(i + 1)) = Value(p.LK[static_cast<std::size_t>(i)]);
        q.param(QStringLiteral("IDAMEN")) = flag(p.IDAMEN);
        q.param(QStringLiteral("IHERREN")) = flag(p.IHERREN);
        q.param(QStringLiteral("ITEMP")) = flag(p.ITEMP);
        q.execute();
        if (q.next())
            id = IntOf(q.field(QStringLiteral("IFOLGENID")));
        // Ends the procedure's result before calculate runs its own statements in the same
        // transaction.
        q.close();
        calculate(id);
    }
    catch (...) {
        try {
            m_transaction.rollbackToSavepoint(savepoint);
        }
        catch (...) {
            // The error that ended the creation is the one the caller must see; a transaction
            // that cannot go back to its savepoint is rolled back by the caller's cancel.
        }
        // The inner handler has ended by now, so this rethrows the error of the creation and not
        // one from the rollback.
        throw;
    }
    // Reached only on success. The new ranking becomes permanent when the caller commits.
    m_transaction.releaseSavepoint(savepoint);
    return id;
}
