/*
 * Runs the update scripts over the data module's two transactions and hands the resulting version
 * and any failure back to the module; the progress display and the listener are process-wide and
 * have to be set before the update to take part in it.
 */
#include "data/DatenbankAktualisieren.h"

#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/FbSchemaUpdateDatabase.h"

namespace {

SchemaUpdateProgress* progressUi = nullptr;
std::function<void(int)> updateListener;

} // namespace

void SetSchemaUpdateProgress(SchemaUpdateProgress* progress)
{
    progressUi = progress;
}

void SetSchemaUpdateListener(std::function<void(int dbVersion)> listener)
{
    updateListener = std::move(listener);
}

void DatenbankAktualisieren(TDataMod& dm)
{
    FbSchemaUpdateDatabase db(dm.FBTransaction, dm.FBExecTransaction);
    SchemaUpdateProgress silent;
    SchemaUpdate update(db, progressUi ? *progressUi : silent, AppPath() + QStringLiteral("Updates/"));
    const bool ok = update.run();
    // Taken over before the result is looked at: a failed update also leaves its version in
    // FDBVersion, and the listener is still called with it.
    dm.FDBVersion = update.version();
    if (!ok)
        dm.StartFailure = true;
    if (updateListener)
        updateListener(dm.FDBVersion);
}

int DBVersionLesen(TDataMod& dm)
{
    FbSchemaUpdateDatabase db(dm.FBTransaction, dm.FBExecTransaction);
    dm.FDBVersion = db.readVersion();
    return dm.FDBVersion;
}
