/*
 * Builds each query source on the data module's connection, or returns null without one, and
 * forwards database errors to DbErrorHandler unchanged.
 */
#include "forms/NullFormsHost.h"

#include "data/DataMod.h"
#include "data/DbErrorHandler.h"
#include "forms/FbQuerySource.h"

std::unique_ptr<QuerySource> NullFormsHost::NewTransaction()
{
    if (!DataMod)
        return nullptr;
    return std::make_unique<FbQuerySource>(DataMod->FBConnection);
}

void NullFormsHost::FBFehlerBehandlung(const DatabaseError& e, bool blEdit)
{
    DbErrorHandler::FBFehlerBehandlung(e, blEdit);
}
