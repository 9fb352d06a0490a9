#pragma once

#include <QString>
#include <QStringList>

// SQL with named parameters (":name") turned into Firebird's positional "?" form. Text in quotes,
// quoted identifiers and comments are left alone. Names compare without regard to case; one name
// may stand at several places.
//
//     auto p = ParseNamedParams("update CONF set DB_VERSION = :neu");
//     // p.sql == "update CONF set DB_VERSION = ?", p.names == {"NEU"}
struct ParsedSql {
    QString sql;
    QStringList names; // upper-case, one per "?" in order
};

ParsedSql ParseNamedParams(const QString& sql);
