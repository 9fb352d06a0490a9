#pragma once

#include <QString>

// What the network server needs of the data module to hand the database to a station.
class DatabaseLogin {
public:
    virtual ~DatabaseLogin() = default;
    virtual bool DatabaseConnected() const = 0;
    // The port the private Firebird server listens on.
    virtual int FirebirdPort() const = 0;
    // The database file's full path on this computer.
    virtual QString DatabaseName() const = 0;
};
