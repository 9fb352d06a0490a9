#pragma once

#include <QString>

class Connection;

// Loads the made-up base data (db/demo/grunddaten.upd) into the database as an office gets base
// data: an update script with "NEUER GDB", applied by the script reader as the next version,
// the question answered with Yes. Returns the number of questions asked (1); throws when the
// script cannot be read or applied.
int LoadDemoBaseData(Connection& on, const QString& folder);
