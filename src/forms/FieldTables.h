#pragma once

#include "forms/FieldTable.h"

// The database's tables as the windows show them: one home for the labels and shown values
// that several windows, printouts and exports give the same columns.
namespace FieldTables {

// RANGFOLGEN: the rankings' definitions (ranking selection, ranking definition, rankings).
const FieldTable& Rangfolgen();

// Every table above, for the check that their columns exist in the database.
QList<const FieldTable*> All();

} // namespace FieldTables
