/*
 * Checks the SQL text that DruckSql builds for printing a table: the grid's sorted columns become
 * the ORDER BY, and names missing from the table's column list are dropped.
 */
#include "administration/StammdatenDruck.h"

#include <gtest/gtest.h>

using namespace StammdatenDruck;

TEST(StammdatenDruck, ThePrintOrderFollowsTheGridAndTakesOnlyColumnsOfTheTable)
{
    struct Case {
        QList<QPair<QString, bool>> sorted;
        const char* sql;
    };
    // Without a usable sort column the table name stays as passed, PFERDE; with one it appears in
    // lower case and the column in upper case, as Kopfnummer becomes KOPFNUMMER.
    const QList<Case> cases = {
        {{}, "select * from PFERDE"},
        {{{"VEREIN", true}, {"NAME", false}}, "select * from pferde order by VEREIN DESC, NAME"},
        {{{"Kopfnummer", false}}, "select * from pferde order by KOPFNUMMER"},
        // A stored layout may name anything; what is no column never reaches the statement.
        {{{"NAME; delete from PFERDE", false}, {"AGE", true}}, "select * from pferde order by AGE DESC"},
        {{{"NochZuZahlen", false}}, "select * from PFERDE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DruckSql(QStringLiteral("PFERDE"), PferdeSpalten, c.sorted), QString::fromUtf8(c.sql));
    EXPECT_EQ(DruckSql(QStringLiteral("LONGENFUEHRER"), LongenfuehrerSpalten,
                       {{QStringLiteral("FN_NUMMER"), true}}),
              QStringLiteral("select * from longenfuehrer order by FN_NUMMER DESC"));
}
