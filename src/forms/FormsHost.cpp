#include "FormsHost.h"

#include "DataMod.h"
#include "DbErrorHandler.h"
#include "FbQuerySource.h"

namespace {
FormsHost defaultHost;
FormsHost* installed = nullptr;

} // namespace

FormsHost& FormsHost::current()
{
    return installed ? *installed : defaultHost;
}

FormsHost* FormsHost::install(FormsHost* host)
{
    FormsHost* previous = installed;
    installed = host;
    return previous;
}

void FormsHost::FBFehlerBehandlung(const DatabaseError& e, bool blEdit)
{
    DbErrorHandler::FBFehlerBehandlung(e, blEdit);
}

std::unique_ptr<QuerySource> FormsHost::NewTransaction()
{
    if (!DataMod)
        return nullptr;
    return std::make_unique<FbQuerySource>(DataMod->FBConnection);
}
