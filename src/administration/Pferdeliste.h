#pragma once

#include "forms/QuerySource.h"

// What the horse list does to all horses at once, on the list's own transaction.
namespace Pferdeliste {

extern const QString SqlNeueKopfnummer;
extern const QString SqlKopfnummernVergeben;
extern const QString SqlAlterErhoehen;

// The head number of a new horse: above all that the transaction sees and never one that
// another station drew at the same time.
int NeueKopfnummer(QuerySource& transaction);
// Head numbers 1..n by name, beginning with the names from the letter on; the reserve horses
// last when asked.
void KopfnummernVergeben(QuerySource& transaction, const QString& anfangsbuchstabe, bool ersatzpferdeHinten);
// Every horse one year older.
void AlterErhoehen(QuerySource& transaction);

} // namespace Pferdeliste
