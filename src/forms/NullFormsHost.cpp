#include "NullFormsHost.h"

#include "DataMod.h"
#include "DbErrorHandler.h"
#include "FbQuerySource.h"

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
