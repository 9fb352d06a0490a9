/*
 * Runs the whole-stock operations on horses as single SQL statements, so the work on the rows
 * happens in the database. The caller supplies the transaction, and nothing here starts, commits
 * or rolls it back.
 */
#include "administration/Pferdeliste.h"

namespace Pferdeliste {

const QString SqlNeueKopfnummer = QStringLiteral("SELECT OKOPFNUMMER FROM NEUEKOPFNUMMER");
const QString SqlKopfnummernVergeben =
    QStringLiteral("EXECUTE PROCEDURE KOPFNUMMERNVERGEBEN(:ISTARTBUCHSTABE, :IMITERSATZ)");
const QString SqlAlterErhoehen = QStringLiteral("update pferde set age = age + 1");

int NeueKopfnummer(QuerySource& transaction)
{
    const QueryResult r = transaction.select(SqlNeueKopfnummer, {});
    // A result without a row or without a column gives 1, so numbering can begin without a stored
    // number.
    return r.rows.isEmpty() || r.rows.first().isEmpty() ? 1 : r.rows.first().first().toInt();
}

void KopfnummernVergeben(QuerySource& transaction, const QString& anfangsbuchstabe, bool ersatzpferdeHinten)
{
    transaction.execute(
        SqlKopfnummernVergeben,
        {{QStringLiteral("ISTARTBUCHSTABE"), anfangsbuchstabe.left(1)},
         {QStringLiteral("IMITERSATZ"), ersatzpferdeHinten ? QStringLiteral("1") : QStringLiteral("0")}});
}

void AlterErhoehen(QuerySource& transaction)
{
    transaction.execute(SqlAlterErhoehen, {});
}

} // namespace Pferdeliste
