#pragma once

#include "data/FbError.h"

#include <QString>

// Turns a database error into the one message the user sees: the lock message, the reference
// message or the general message with the server's text and the error number. Every code of the
// status vector is looked at, and any of Firebird's ways of saying "row locked" counts.
//
//     catch (const FbError& e) { DbErrorHandler::FBFehlerBehandlung(e, true); }
class DbErrorHandler {
public:
    static const QString LockMessage;
    static const QString ReferenceMessage;

    // The message text (with "||" line breaks) for the error.
    static QString Message(const FbError& E, bool blEdit);
    // Shows exactly one error box ("Fehler") with that message. Never throws.
    static void FBFehlerBehandlung(const FbError& E, bool blEdit);
};
