/*
 * Sorts, swaps and converts a group's twelve rows in memory and copies them to the participant's
 * other entries. Positions are 1 to 12 for callers and in column names, while the arrays count
 * from 0, hence the "- 1" at each access. AlsSpalten and AusSpalten translate between rows and
 * column values. Uebertragen binds the map from AlsSpalten by key, so its keys and the parameters
 * made by makeCopySql must stay the same set.
 */
#include "administration/GruppenAufstellung.h"

#include "data/Statement.h"
#include "data/Transaction.h"

namespace {
// A federation number of 0 is not empty here, so a row holding only that number counts as
// occupied.
bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty();
}

// Sets four columns for each of 12 positions, 48 in all, each with a parameter of the same name.
// The condition spares the entry the line-up comes from.
QString makeCopySql()
{
    QString sql = QStringLiteral("update noten set ");
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i) {
        for (const QString& c :
             {GruppenAufstellung::SpalteName(i), GruppenAufstellung::SpalteVorname(i),
              GruppenAufstellung::SpalteJahrgang(i), GruppenAufstellung::SpalteFnNummer(i)}) {
            sql += c + QStringLiteral(" = :") + c;
            sql += QStringLiteral(", ");
        }
    }
    sql.chop(2);
    sql += QStringLiteral(" where daten_id = :daten_id and pruefung_id <> :pruefung_id");
    return sql;
}
} // namespace

const QString GruppenAufstellung::SqlAndereEintraege =
    QStringLiteral("select * from noten where daten_id = :daten_id and pruefung_id <> :pruefung_id");
const QString GruppenAufstellung::SqlUebertragen = makeCopySql();

bool GruppenAufstellung::Voltigierer::leer() const
{
    return Name.isEmpty() && Vorname.isEmpty() && Jahrgang.isEmpty() && isEmptyValue(FnNummer);
}

GruppenAufstellung::Positionen GruppenAufstellung::Grundstellung()
{
    Positionen p{};
    for (int i = 0; i < AnzahlPositionen; ++i)
        p[i] = i + 1;
    return p;
}

bool GruppenAufstellung::PositionenGeaendert(const Positionen& positionen)
{
    return positionen != Grundstellung();
}

// Rows are placed from first to last. With positions 2, 1, 3 to 12 the first two rows change
// places; with 2, 2, 3 to 12 and both rows filled, the second gives konflikt 2.
GruppenAufstellung::Sortierung GruppenAufstellung::Sortieren(const Zeilen& zeilen,
                                                             const Positionen& positionen)
{
    Sortierung result;
    // The new order grows in a separate array, so the untouched input can be handed back when a
    // conflict turns up halfway.
    Zeilen plaetze{};
    for (int i = 0; i < AnzahlPositionen; ++i) {
        const int c = positionen[i];
        if (c < 1 || c > AnzahlPositionen) {
            // The position fields take 1 to 12 only; anything else cannot be placed.
            if (zeilen[i].leer())
                continue;
            result.konflikt = c;
            result.zeilen = zeilen;
            return result;
        }
        // A slot is taken by its content, not by a mark. If an empty and a filled row both aim at
        // 5, the filled one ends up there whichever comes first.
        if (!plaetze[c - 1].leer()) {
            if (zeilen[i].leer())
                continue;
            result.konflikt = c;
            result.zeilen = zeilen;
            return result;
        }
        plaetze[c - 1] = zeilen[i];
    }
    result.zeilen = plaetze;
    return result;
}

bool GruppenAufstellung::Tauschen(Zeilen& zeilen, int a, int b)
{
    // The range check protects the array access below; a refused swap leaves the rows as they
    // were.
    if (a == b || a < 1 || b < 1 || a > AnzahlPositionen || b > AnzahlPositionen)
        return false;
    std::swap(zeilen[a - 1], zeilen[b - 1]);
    return true;
}

QVariantMap GruppenAufstellung::AlsSpalten(const Zeilen& zeilen)
{
    QVariantMap m;
    for (int i = 1; i <= AnzahlPositionen; ++i) {
        const Voltigierer& v = zeilen[i - 1];
        m.insert(SpalteName(i), v.Name.isEmpty() ? QVariant() : QVariant(v.Name));
        m.insert(SpalteVorname(i), v.Vorname.isEmpty() ? QVariant() : QVariant(v.Vorname));
        m.insert(SpalteJahrgang(i), v.Jahrgang.isEmpty() ? QVariant() : QVariant(v.Jahrgang));
        // An empty number stays NULL rather than becoming 0.
        m.insert(SpalteFnNummer(i),
                 isEmptyValue(v.FnNummer) ? QVariant() : QVariant(v.FnNummer.toLongLong()));
    }
    return m;
}

GruppenAufstellung::Zeilen GruppenAufstellung::AusSpalten(const QVariantMap& spalten)
{
    // Missing keys give empty texts and NULL numbers, so a map without the FN_NUMMER columns still
    // yields twelve valid rows.
    Zeilen z{};
    for (int i = 1; i <= AnzahlPositionen; ++i) {
        Voltigierer& v = z[i - 1];
        v.Name = spalten.value(SpalteName(i)).toString();
        v.Vorname = spalten.value(SpalteVorname(i)).toString();
        v.Jahrgang = spalten.value(SpalteJahrgang(i)).toString();
        const QVariant fn = spalten.value(SpalteFnNummer(i));
        v.FnNummer = isEmptyValue(fn) ? QVariant() : QVariant(fn.toLongLong());
    }
    return z;
}

QString GruppenAufstellung::KonfliktMeldung(int c)
{
    return QStringLiteral("Die Position %1 ist doppelt vergeben.||Die Sortierung wurde abgebrochen.").arg(c);
}

bool GruppenAufstellung::HatAndereEintraege(Transaction& tr, qint64 datenId, int pruefungId)
{
    Statement q(tr, SqlAndereEintraege);
    q.param(QStringLiteral("daten_id")) = Value(datenId);
    q.param(QStringLiteral("pruefung_id")) = Value(pruefungId);
    q.execute();
    // One row is enough for the answer, so the rest are not fetched.
    const bool found = q.next();
    q.close();
    return found;
}

qint64 GruppenAufstellung::Uebertragen(Transaction& tr, qint64 datenId, int pruefungId, const Zeilen& zeilen)
{
    Statement u(tr, SqlUebertragen);
    // Empty values are in the map as well, so positions vacated here are also cleared in the other
    // entries.
    const QVariantMap values = AlsSpalten(zeilen);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        u.param(it.key()) = Value::fromVariant(it.value());
    u.param(QStringLiteral("daten_id")) = Value(datenId);
    u.param(QStringLiteral("pruefung_id")) = Value(pruefungId);
    u.execute();
    return u.affectedRows();
}
