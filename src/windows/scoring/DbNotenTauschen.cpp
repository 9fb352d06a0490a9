/*
 * The stored procedure NOTENTAUSCHEN does the swap; the function binds its four parameters by name
 * and leaves the commit to the owner of the transaction.
 */
#include "windows/scoring/DbNotenTauschen.h"

#include "forms/QuerySource.h"

void NotenTauschen(QuerySource& transaction, qint64 datenId, int pruefungId, int richter1, int richter2)
{
    transaction.execute(
        QStringLiteral("EXECUTE PROCEDURE NOTENTAUSCHEN(:IDATENID, :IPRUEFUNGID, :IRICHTER1, :IRICHTER2)"),
        {{QStringLiteral("IDATENID"), datenId},
         {QStringLiteral("IPRUEFUNGID"), pruefungId},
         {QStringLiteral("IRICHTER1"), richter1},
         {QStringLiteral("IRICHTER2"), richter2}});
}
