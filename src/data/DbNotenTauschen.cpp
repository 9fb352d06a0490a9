/*
 * Hands the swap to the stored procedure NOTENTAUSCHEN, binding its four inputs by name; an error
 * from the server reaches the caller, who decides about the rollback.
 */
#include "DbNotenTauschen.h"

#include "Statement.h"

void NotenTauschen(Transaction& transaction, qint64 datenId, int pruefungId, int richter1, int richter2)
{
    Statement stp(transaction, QStringLiteral("execute procedure NOTENTAUSCHEN(:IDATENID, :IPRUEFUNGID, "
                                              ":IRICHTER1, :IRICHTER2)"));
    stp.param(QStringLiteral("IDATENID")) = datenId;
    stp.param(QStringLiteral("IPRUEFUNGID")) = pruefungId;
    stp.param(QStringLiteral("IRICHTER1")) = richter1;
    stp.param(QStringLiteral("IRICHTER2")) = richter2;
    stp.execute();
}
