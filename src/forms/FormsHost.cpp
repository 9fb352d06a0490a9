#include "FormsHost.h"

#include "NullFormsHost.h"

namespace {
NullFormsHost nullHost;
FormsHost* installed = nullptr;
} // namespace

FormsHost& FormsHost::current()
{
    return installed ? *installed : nullHost;
}

FormsHost* FormsHost::install(FormsHost* host)
{
    FormsHost* previous = installed;
    installed = host;
    return previous;
}
