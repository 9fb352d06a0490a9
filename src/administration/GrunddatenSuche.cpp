/*
 * Answers the moment a number field is left with a set of field values to apply and perhaps a
 * warning. FnNummerVerlassen picks the number, starts the transaction if needed, checks for
 * duplicates where the kind calls for it, reads base rows through lies and passes them to fuelle,
 * which gathers values in the result. The record itself is never changed, so later steps have to
 * look into the gathered values before the record. The look-up ends with a commit, after an error
 * too.
 */
#include "administration/GrunddatenSuche.h"

#include "administration/Eingabehilfen.h"
#include "common/TDECEnc.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <exception>

// The record's own row is left out by its id, and Art_ID limits the match to one kind: the same
// number in a group and in an individual entry is no duplicate.
const QString GrunddatenSuche::SqlDoppelt =
    QStringLiteral("select * from daten where id <> :id and fn_nummer = :nr and Art_ID = :Art_ID");
const QString GrunddatenSuche::SqlEgv = QStringLiteral("select * from grunddaten_egv where personennr = :nr");
const QString GrunddatenSuche::SqlGruppe = QStringLiteral("select * from grunddaten_g where gruppennr = :nr");
const QString GrunddatenSuche::SqlAnsprechpartner =
    QStringLiteral("select * from grunddaten_ap where personennr = :nr");
const QString GrunddatenSuche::WarnungVoltigierer = QStringLiteral(
    "Es existiert bereits ein Datensatz für diesen Voltigierer.||Wenn dieser Voltigierer in einer weiteren "
    "Prüfung startet,||aktivieren Sie bitte lediglich diese Prüfung, aber legen||den Voltigierer nicht "
    "erneut an.");
const QString GrunddatenSuche::WarnungGruppe = QStringLiteral(
    "Es existiert bereits ein Datensatz für diese Gruppe.||Wenn diese Gruppe in einer weiteren Prüfung "
    "startet,||aktivieren Sie bitte lediglich diese Prüfung, aber legen||die Gruppe nicht erneut an.");

namespace {
const QString kId = QStringLiteral("ID");

QString numberField(GrunddatenSuche::Feld feld)
{
    switch (feld) {
    case GrunddatenSuche::Feld::Doppel2:
        return QStringLiteral("FN_NUMMER2");
    case GrunddatenSuche::Feld::Ansprechp:
        return QStringLiteral("FN_NUMMER_AP");
    // Single vaulters, groups and the first vaulter of a pair share the same number column.
    default:
        return QStringLiteral("FN_NUMMER");
    }
}
} // namespace

// The number 0 or a text of spaces counts as filled, since its text is not empty.
bool GrunddatenSuche::Leer(const QVariant& value)
{
    return value.isNull() || value.toString().isEmpty();
}

// Copies base columns into empty fields. An empty base map, which lies returns when no row was
// found, fills nothing, so callers need no check of their own.
void GrunddatenSuche::fuelle(Ergebnis& r, const QVariantMap& record, const QVariantMap& base,
                             const QList<QPair<QString, QString>>& mapping) const
{
    for (const auto& [field, column] : mapping) {
        // A value gathered by an earlier call takes precedence over the record, so repeated calls
        // do not overwrite each other: the first one to fill a field wins.
        const QVariant current = r.Werte.contains(field) ? r.Werte.value(field) : record.value(field);
        const QVariant value = base.value(column);
        if (Leer(current) && !Leer(value))
            r.Werte.insert(field, value);
    }
}

bool GrunddatenSuche::doppelt(qint64 nr, const QVariant& id, int art)
{
    Statement q(m_exec, SqlDoppelt);
    // A record not saved yet has no id: it compares against one no participant has, since
    // "id <> NULL" would find nothing at all.
    q.param(QStringLiteral("id")) = id.isNull() ? Value(qint64(-1)) : Value(id.toLongLong());
    q.param(QStringLiteral("nr")) = Value(nr);
    q.param(QStringLiteral("Art_ID")) = Value(art);
    q.execute();
    const bool found = q.next();
    q.close();
    return found;
}

// Reads the first matching row only. The sql must have the single parameter :nr; the keys are
// upper-case because the mappings name their columns that way.
QVariantMap GrunddatenSuche::lies(const QString& sql, qint64 nr)
{
    Statement q(m_exec, sql);
    q.param(QStringLiteral("nr")) = Value(nr);
    q.execute();
    QVariantMap row;
    if (q.next()) {
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i).toUpper(), q.field(i).toVariant());
    }
    q.close();
    return row;
}

void GrunddatenSuche::ansprechpartner(Ergebnis& r, const QVariantMap& record, qint64 nr)
{
    const QVariantMap ap = lies(SqlAnsprechpartner, nr);
    if (ap.isEmpty())
        return;
    QVariantMap plain;
    // The person number is the search key and is stored readable, so it must skip the decryption
    // the other columns go through.
    for (auto it = ap.cbegin(); it != ap.cend(); ++it)
        plain.insert(it.key(), it.key() == QLatin1String("PERSONENNR")
                                   ? it.value()
                                   : QVariant(DecryptSetting(it.value().toString())));
    const QString name = plain.value(QStringLiteral("VORNAME")).toString() + QLatin1Char(' ') +
                         plain.value(QStringLiteral("NAME")).toString();
    // Surname and first name are two columns but fill one field. The joined text gets a key of its
    // own so that fuelle can map it like a column: "Eva" and "Berg" fill ANSPRECHPARTNER with "Eva
    // Berg".
    plain.insert(QStringLiteral("ANSPRECHPARTNER_VOLL"), name);
    fuelle(r, record, plain,
           {{QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("ANSPRECHPARTNER_VOLL")},
            {QStringLiteral("TELEFON"), QStringLiteral("TELEFON")},
            {QStringLiteral("HANDY"), QStringLiteral("HANDY")},
            {QStringLiteral("EMAIL"), QStringLiteral("EMAIL")}});
}

// Both early returns come before the transaction is touched, so an empty or unusable number costs
// no database access.
GrunddatenSuche::Ergebnis GrunddatenSuche::FnNummerVerlassen(Feld feld, const QVariantMap& record)
{
    Ergebnis r;
    const QString numberName = numberField(feld);
    const QString text = record.value(numberName).toString();
    if (text.isEmpty())
        return r;
    // Federation numbers are 64-bit throughout; a number above the 32-bit range is checked
    // and looked up like any other.
    const std::optional<qint64> nr = Eingabehilfen::FnNummer(text);
    if (!nr)
        return r;
    try {
        // A transaction that is already active is used as it is, but the commit at the end closes
        // that one as well.
        if (!m_exec.isActive())
            m_exec.start();
        switch (feld) {
        case Feld::Einzel:
        case Feld::Gruppe: {
            const bool gruppe = feld == Feld::Gruppe;
            // Groups are checked as Art_ID 1, individual vaulters as 2. The cases for pairs and
            // contact persons make no duplicate check.
            if (doppelt(*nr, record.value(kId), gruppe ? 1 : 2)) {
                r.Warnung = gruppe ? WarnungGruppe : WarnungVoltigierer;
                // The field is present with a NULL value, which tells the caller to empty it; the
                // break skips the look-up but still reaches the commit.
                r.Werte.insert(numberName, QVariant());
                break;
            }
            if (!gruppe) {
                fuelle(r, record, lies(SqlEgv, *nr),
                       {{QStringLiteral("NAME"), QStringLiteral("NAME")},
                        {QStringLiteral("VORNAME"), QStringLiteral("VORNAME")},
                        {QStringLiteral("VEREIN"), QStringLiteral("VEREIN")},
                        {QStringLiteral("GEBJAHR"), QStringLiteral("JAHRGANG")},
                        {QStringLiteral("LK"), QStringLiteral("LK")},
                        {QStringLiteral("GESCHLECHT"), QStringLiteral("GESCHLECHT")},
                        {QStringLiteral("LANDESVERBAND"), QStringLiteral("LV")}});
                break;
            }
            fuelle(r, record, lies(SqlGruppe, *nr),
                   {{QStringLiteral("VEREIN"), QStringLiteral("VEREIN")},
                    {QStringLiteral("GRUPPE"), QStringLiteral("GRUPPE")},
                    {QStringLiteral("LK"), QStringLiteral("LK")},
                    {QStringLiteral("LANDESVERBAND"), QStringLiteral("LV")},
                    {QStringLiteral("FN_NUMMER_AP"), QStringLiteral("ANSPRECHPARTNERNR")}});
            // Then the contact person of the group's "FN-Nr. AP".
            const QVariant ap = r.Werte.contains(QStringLiteral("FN_NUMMER_AP"))
                                    ? r.Werte.value(QStringLiteral("FN_NUMMER_AP"))
                                    : record.value(QStringLiteral("FN_NUMMER_AP"));
            if (const auto apNr = Eingabehilfen::FnNummer(ap.toString()))
                ansprechpartner(r, record, *apNr);
            break;
        }
        case Feld::Doppel1:
            fuelle(r, record, lies(SqlEgv, *nr),
                   {{QStringLiteral("NAME"), QStringLiteral("NAME")},
                    {QStringLiteral("VORNAME"), QStringLiteral("VORNAME")},
                    {QStringLiteral("VEREIN"), QStringLiteral("VEREIN")},
                    {QStringLiteral("LK"), QStringLiteral("LK")}});
            break;
        case Feld::Doppel2: {
            fuelle(r, record, lies(SqlEgv, *nr),
                   {{QStringLiteral("NAME2"), QStringLiteral("NAME")},
                    {QStringLiteral("VORNAME2"), QStringLiteral("VORNAME")},
                    {QStringLiteral("VEREIN2"), QStringLiteral("VEREIN")}});
            // A second vaulter without a club of its own starts for the first one's.
            fuelle(r, record, record, {{QStringLiteral("VEREIN2"), QStringLiteral("VEREIN")}});
            break;
        }
        case Feld::Ansprechp:
            ansprechpartner(r, record, *nr);
            break;
        }
        m_exec.commit();
    }
    catch (const std::exception&) {
        // A failing look-up only means no help while typing: nothing is filled, nothing shown.
        r.Werte.clear();
        r.Warnung.clear();
        // The commit can throw as well, and without this inner try the exception would leave the
        // method from inside the handler.
        try {
            if (m_exec.isActive())
                m_exec.commit();
        }
        catch (const std::exception&) {
            // The connection is gone; the window's own operations report that.
        }
    }
    return r;
}
