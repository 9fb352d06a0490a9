/*
 * Runs a table of SQL texts through the parser and compares both the rewritten text and the list
 * of names found.
 */
#include "data/NamedParams.h"

#include <gtest/gtest.h>

struct ParamCase {
    const char* sql;
    const char* expected;
    QStringList names;
};

TEST(NamedParams, NamesBecomePositionalOutsideQuotesAndComments)
{
    // Names come back in upper case, one entry per occurrence, so :a and :B-style repeats keep the
    // order of the question marks. A colon right after a letter, as in a:b, starts no name.
    const ParamCase cases[] = {
        {"update CONF set DB_VERSION = :neu", "update CONF set DB_VERSION = ?", {"NEU"}},
        {"select * from T where A = :a or B = :A", "select * from T where A = ? or B = ?", {"A", "A"}},
        {"select ':x' from T where N = :n", "select ':x' from T where N = ?", {"N"}},
        {"select 'it''s :x' from T where \"C:x\" = :v", "select 'it''s :x' from T where \"C:x\" = ?", {"V"}},
        {"select 1 from T -- :c\nwhere X = :x", "select 1 from T -- :c\nwhere X = ?", {"X"}},
        {"select /* :c */ 1 from T where X=:x_1$", "select /* :c */ 1 from T where X=?", {"X_1$"}},
        {"select cast('12:30' as time) from RDB$DATABASE",
         "select cast('12:30' as time) from RDB$DATABASE",
         {}},
        {"select a:b from T", "select a:b from T", {}},
    };
    for (const auto& c : cases) {
        const ParsedSql p = ParseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}
