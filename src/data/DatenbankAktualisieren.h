#pragma once

#include "data/SchemaUpdate.h"

#include <functional>

class TDataMod;

// The data module's part of the update scripts, run first in every connect:
//
//     dm.AfterConnect.prepend([&dm] { DatenbankAktualisieren(dm); });
//
// Applies "Updates/nuvik<N>.upd" of the program folder through the module's FBTransaction and
// FBExecTransaction, sets FDBVersion and, below version 165, StartFailure.

// The splash window and the main window's status during the update; none by default.
void SetSchemaUpdateProgress(SchemaUpdateProgress* progress);
// Called after every update with the database version: the lookups reopen when their transaction
// is active (a reconnect while the program runs) and the about box shows the version.
void SetSchemaUpdateListener(std::function<void(int dbVersion)> listener);

void DatenbankAktualisieren(TDataMod& dm);
int DBVersionLesen(TDataMod& dm);
