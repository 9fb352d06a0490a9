/*
 * Fetches Firebird's master and utility interfaces once per process and gives each Status its own
 * status object, disposed with it.
 */
#include "data/FbApi.h"

namespace fb {

Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Status::Status() : BaseStatusWrapper(master()->getStatus()), m_owned(status) {}

Status::~Status()
{
    m_owned->dispose();
}

} // namespace fb
