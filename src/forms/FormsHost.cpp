#include "forms/FormsHost.h"

#include <stdexcept>

namespace {
FormsHost* installed = nullptr;
} // namespace

FormsHost& FormsHost::current()
{
    // A window without a host would do its work and tell no one: no job, no status, no list.
    if (!installed)
        throw std::logic_error(
            "FormsHost: no host is installed (the program's wire() installs one; tools and "
            "tests install a NullFormsHost)");
    return *installed;
}

FormsHost* FormsHost::install(FormsHost* host)
{
    FormsHost* previous = installed;
    installed = host;
    return previous;
}
