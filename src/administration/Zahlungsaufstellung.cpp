/*
 * Reads, saves and discards one participant's fee rows inside a transaction that belongs to the
 * caller. Oeffnen sets a savepoint, has missing rows created and loads items and rows; after that
 * either Schreiben updates the rows and releases the savepoint, or Verwerfen rolls back to it.
 * m_offen records whether the savepoint is still set, so a Verwerfen after Schreiben does nothing.
 * No method commits.
 */
#include "administration/Zahlungsaufstellung.h"

// An item without a sort order (one typed into "Kassenvorbereitung", which has no field for it)
// comes after the sorted ones, not above "Nenngeld".
const QString Zahlungsaufstellung::SqlKasse =
    QStringLiteral("select * from Kasse order by Sortierung nulls last, Bezeichnung");
const QString Zahlungsaufstellung::SqlNenngeld =
    QStringLiteral("SELECT * FROM NENNGELD WHERE DATEN_ID = :Daten_ID ORDER BY ID");
const QString Zahlungsaufstellung::SqlZeilenAnlegen =
    QStringLiteral("EXECUTE PROCEDURE NENNGELD_ZEILEN_ANLEGEN(:IDATENID)");
const QString Zahlungsaufstellung::SqlZeileSchreiben =
    QStringLiteral("UPDATE NENNGELD SET ANZAHL = :ANZAHL, ZUZAHLEN = :ZUZAHLEN WHERE ID = :ID");
const QString Zahlungsaufstellung::SqlSavepoint = QStringLiteral("SAVEPOINT ZAHLUNGSAUFSTELLUNG");
const QString Zahlungsaufstellung::SqlSavepointZurueck =
    QStringLiteral("ROLLBACK TO SAVEPOINT ZAHLUNGSAUFSTELLUNG");
// ONLY releases just this savepoint and leaves any set after it in place.
const QString Zahlungsaufstellung::SqlSavepointFreigeben =
    QStringLiteral("RELEASE SAVEPOINT ZAHLUNGSAUFSTELLUNG ONLY");

Zahlungsaufstellung::Zahlungsaufstellung(QuerySource& transaction, qint64 datenId)
    : m_tx(transaction), m_datenId(datenId)
{
}

void Zahlungsaufstellung::Oeffnen()
{
    if (!m_tx.inTransaction())
        m_tx.startTransaction();
    // The savepoint comes before the rows are created, so Verwerfen also takes back what the
    // procedure inserted. m_offen is set between the two: if the procedure fails, the savepoint
    // can still be rolled back.
    m_tx.execute(SqlSavepoint, {});
    m_offen = true;
    m_tx.execute(SqlZeilenAnlegen, {{QStringLiteral("IDATENID"), m_datenId}});

    m_posten.clear();
    const QueryResult kasse = m_tx.select(SqlKasse, {});
    const int cId = kasse.column(QStringLiteral("ID"));
    const int cBez = kasse.column(QStringLiteral("BEZEICHNUNG"));
    const int cBetrag = kasse.column(QStringLiteral("BETRAG"));
    for (const QVariantList& row : kasse.rows)
        m_posten << KassenPosten{row[cId].toInt(), row[cBez].toString(), Money::fromVariant(row[cBetrag])};

    m_zeilen.clear();
    const QueryResult geld = m_tx.select(SqlNenngeld, {{QStringLiteral("Daten_ID"), m_datenId}});
    const int gId = geld.column(QStringLiteral("ID"));
    const int gKasse = geld.column(QStringLiteral("KASSEN_ID"));
    const int gAnzahl = geld.column(QStringLiteral("ANZAHL"));
    const int gZuZahlen = geld.column(QStringLiteral("ZUZAHLEN"));
    for (const QVariantList& row : geld.rows) {
        NenngeldZeile z;
        z.id = row[gId].toLongLong();
        z.kassenId = row[gKasse].toInt();
        z.anzahl = row[gAnzahl].toInt();
        z.zuZahlen = Money::fromVariant(row[gZuZahlen]);
        // Needs m_posten, which is why the items are loaded before the rows.
        z.verwaist = !PostenMitId(z.kassenId).has_value();
        m_zeilen << z;
    }
}

std::optional<NenngeldZeile> Zahlungsaufstellung::ZeileFuer(int kassenId) const
{
    for (const NenngeldZeile& z : m_zeilen)
        if (z.kassenId == kassenId)
            return z;
    return std::nullopt;
}

QList<NenngeldZeile> Zahlungsaufstellung::VerwaisteZeilen() const
{
    QList<NenngeldZeile> result;
    for (const NenngeldZeile& z : m_zeilen)
        if (z.verwaist)
            result << z;
    return result;
}

std::optional<KassenPosten> Zahlungsaufstellung::PostenMitId(int kassenId) const
{
    for (const KassenPosten& p : m_posten)
        if (p.id == kassenId)
            return p;
    return std::nullopt;
}

Money Zahlungsaufstellung::Schreiben(const QMap<int, NenngeldEingabe>& eingaben)
{
    // Sums the rows as they stand after the update, so a row without an entry counts with its
    // loaded amount. With rows of 10 and 5 and an entry that changes the first to 20, the result
    // is 25.
    Money summe;
    for (NenngeldZeile& z : m_zeilen) {
        if (z.verwaist)
            continue;
        if (const auto e = eingaben.constFind(z.kassenId); e != eingaben.constEnd()) {
            // Not tested for empty: the row is not orphaned, so Oeffnen found its item in
            // m_posten.
            const std::optional<KassenPosten> posten = PostenMitId(z.kassenId);
            z.anzahl = posten->mitAnzahl() ? e->anzahl : 0;
            z.zuZahlen = e->zuZahlen;
            m_tx.execute(SqlZeileSchreiben, {{QStringLiteral("ANZAHL"), z.anzahl},
                                             {QStringLiteral("ZUZAHLEN"), z.zuZahlen.toSqlValue()},
                                             {QStringLiteral("ID"), z.id}});
        }
        summe += z.zuZahlen;
    }
    if (m_offen) {
        m_tx.execute(SqlSavepointFreigeben, {});
        m_offen = false;
    }
    return summe;
}

void Zahlungsaufstellung::Verwerfen()
{
    if (!m_offen)
        return;
    // Rolling back leaves the savepoint itself in place, hence the separate release. The loaded
    // lists keep their contents until the next Oeffnen.
    m_tx.execute(SqlSavepointZurueck, {});
    m_tx.execute(SqlSavepointFreigeben, {});
    m_offen = false;
}
