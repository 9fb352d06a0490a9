/*
 * Remembers groups in the table grunddaten_lokal under their name and reads them back. One column
 * list, Spalten, drives the update and the insert text as well as the binding in Speichern, so a
 * column added there reaches all three. Speichern first asks Vorhanden which of the two statements
 * applies. The methods run inside the caller's transaction and neither start nor commit it.
 */
#include "administration/GrunddatenLokal.h"

#include "administration/GruppenAufstellung.h"
#include "data/Statement.h"
#include "data/Transaction.h"

namespace {
QStringList columns()
{
    // Eight participant columns come first, then 12 surnames, 12 first names and 12 years of
    // birth, 44 in all. The line-up's FN_NUMMER columns are not among them.
    QStringList c{QStringLiteral("VEREIN"),          QStringLiteral("LK"),
                  QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("HANDY"),
                  QStringLiteral("TELEFON"),         QStringLiteral("EMAIL"),
                  QStringLiteral("LANDESVERBAND"),   QStringLiteral("LONGE")};
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        c << GruppenAufstellung::SpalteName(i);
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        c << GruppenAufstellung::SpalteVorname(i);
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        c << GruppenAufstellung::SpalteJahrgang(i);
    return c;
}

QString updateSql()
{
    QString sql = QStringLiteral("update grunddaten_lokal set ");
    for (const QString& c : GrunddatenLokal::Spalten)
        sql += c + QStringLiteral(" = :") + c + QStringLiteral(", ");
    // Each column adds "X = :X, ", so the last comma and space must go or "where" would follow a
    // comma.
    sql.chop(2);
    return sql + QStringLiteral(" where gruppe = :gruppe");
}

QString insertSql()
{
    return QStringLiteral("insert into grunddaten_lokal (gruppe, ") +
           GrunddatenLokal::Spalten.join(QStringLiteral(", ")) + QStringLiteral(") values (:gruppe, :") +
           GrunddatenLokal::Spalten.join(QStringLiteral(", :")) + QStringLiteral(")");
}

const QString kExists = QStringLiteral("select gruppe from grunddaten_lokal where gruppe = :gruppe");

} // namespace

const QStringList GrunddatenLokal::Spalten = columns();
const QString GrunddatenLokal::SqlLesen =
    QStringLiteral("select * from grunddaten_lokal where gruppe = :gruppe");
const QString GrunddatenLokal::Frage = QStringLiteral(
    "Soll die Gruppe in den lokalen Grunddaten gespeichert werden?||Die Daten werden dann anhand der "
    "Gruppen-Bezeichnung identifiziert||und werden dann bei einem späteren Turnier automatisch eingetragen.");

std::optional<QVariantMap> GrunddatenLokal::Lesen(const QString& gruppe)
{
    Statement q(m_tr, SqlLesen);
    q.param(QStringLiteral("gruppe")) = Value(gruppe);
    q.execute();
    if (!q.next())
        return std::nullopt;
    QVariantMap row;
    // Upper-case keys let callers look values up by the names in Spalten, whatever case the
    // database reports.
    for (int i = 0; i < q.columnCount(); ++i)
        row.insert(q.columnName(i).toUpper(), q.field(i).toVariant());
    q.close();
    return row;
}

bool GrunddatenLokal::SollSpeichern(bool optionVerwenden, bool pruefungLpo, const QVariant& fnNummer,
                                    const QString& gruppe)
{
    // Text that is not a number also counts as no number, because toLongLong gives 0 for it.
    const bool ohneNummer = fnNummer.isNull() || fnNummer.toString().isEmpty() || fnNummer.toLongLong() == 0;
    return optionVerwenden && !pruefungLpo && ohneNummer && !gruppe.isEmpty();
}

bool GrunddatenLokal::Vorhanden(const QString& gruppe)
{
    Statement q(m_tr, kExists);
    q.param(QStringLiteral("gruppe")) = Value(gruppe);
    q.execute();
    const bool found = q.next();
    q.close();
    return found;
}

bool GrunddatenLokal::Speichern(const QString& gruppe, const QVariantMap& werte)
{
    const bool existed = Vorhanden(gruppe);
    Statement s(m_tr, existed ? updateSql() : insertSql());
    s.param(QStringLiteral("gruppe")) = Value(gruppe);
    // Every column is bound, so one missing from werte does not keep its old value in an update.
    for (const QString& c : Spalten)
        s.param(c) = Value::fromVariant(werte.value(c));
    s.execute();
    return existed;
}
