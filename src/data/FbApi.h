#pragma once

// Private to the data layer: the Firebird client's entry points and the status wrapper that turns
// every failed call into an FbError. Nothing outside src/data includes this header.

#include "data/FbError.h"

#include <firebird/Interface.h>

#include <memory>

namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status wrapper for the OO API whose failures throw FbError with the whole status vector.
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    static void checkException(Status* status)
    {
        if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS))
            throw FbError::fromStatus(status->status);
    }

private:
    Firebird::IStatus* m_owned;
};

// Releases a reference-counted Firebird interface at scope end.
template <typename T> struct Releaser {
    void operator()(T* p) const
    {
        if (p)
            p->release();
    }
};

// Disposes a Firebird helper object (builders) at scope end.
struct Disposer {
    void operator()(Firebird::IDisposable* p) const
    {
        if (p)
            p->dispose();
    }
};
using XpbBuilder = std::unique_ptr<Firebird::IXpbBuilder, Disposer>;

} // namespace fb
