#pragma once

#include "data/Connection.h"

#include <QSet>
#include <QString>

// Decides whether a database from a file (a tournament file, a backup copy) holds only the
// program's own code before it becomes the working database. Everything in a Firebird database
// that the server executes is compiled code (BLR) in its system tables: triggers (the database's
// connection and transaction triggers among them), procedures, functions, views, computed
// columns, checks, defaults and index expressions. A database is the program's own when each of
// these, with its name and place, is one the program's own scripts make, and it names no
// secondary or shadow file. Code of anyone else could run with the administrator's rights in the
// program's server (statements to other databases, user management, files beside the database)
// or never end; such a file is refused before anything of it runs.
//
//     const auto own = TournamentDatabaseCheck::Reference::read(baseDb);   // once
//     const auto r = TournamentDatabaseCheck::run(params, own, 20000);
//     if (r.result != TournamentDatabaseCheck::Result::Own) ...refuse the file...
//
// The file is attached without its database triggers and read under a time limit.
class TournamentDatabaseCheck {
public:
    // The program's own code: one key per compiled item (its kind, name and place, and a SHA-256
    // of its code).
    struct Reference {
        QSet<QString> keys;
        bool isEmpty() const { return keys.isEmpty(); }
        // Reads the code of a database known to be the program's own. Throws FbError.
        static Reference read(Connection& db);
    };

    enum class Result {
        Own,        // nothing in the database but the program's own code
        Foreign,    // code or files that are not the program's (reason says which)
        TimedOut,   // reading it did not end in time; the server's work was cancelled
        Unreadable, // the server could not attach it or read its system tables (damaged)
    };
    struct Outcome {
        Result result = Result::Unreadable;
        QString reason; // for the start-up log: what was found, or the server's message
    };

    static Outcome run(const ConnectParams& database, const Reference& own, int timeLimitMs);
};
