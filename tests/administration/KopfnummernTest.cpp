// Head numbers of new horses on the tournament schema, with two stations at once.
#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

namespace {
int drawHeadNumber(Transaction& tr)
{
    Statement q(tr, QStringLiteral("SELECT OKOPFNUMMER FROM NEUEKOPFNUMMER"));
    q.execute();
    return q.next() ? q.field(0).toInt() : -1;
}

void addHorse(Transaction& tr, const QString& name, int kopfnummer)
{
    Statement q(tr, QStringLiteral("INSERT INTO PFERDE (NAME, KOPFNUMMER) VALUES (:NAME, :NR)"));
    q.param(QStringLiteral("NAME")) = name;
    q.param(QStringLiteral("NR")) = kopfnummer;
    q.execute();
}
} // namespace

TEST(Kopfnummern, TwoStationsAddingHorsesAtOnceNeverGetTheSameNumber)
{
    TestFirebird fb;
    const QString path = fb.copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb"));
    auto office = fb.connect(path);
    auto station = fb.connect(path);

    Transaction a(*office, TransactionParams::window());
    Transaction b(*station, TransactionParams::window());
    const int first = drawHeadNumber(a);
    EXPECT_EQ(first, 1); // the first horse of an empty list
    addHorse(a, QStringLiteral("Amadeus"), first);
    // The station does not see the office's uncommitted horse, and still draws past it.
    const int second = drawHeadNumber(b);
    addHorse(b, QStringLiteral("Bolero"), second);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(drawHeadNumber(a), 3);
    a.rollback(); // a cancelled horse leaves its number unused
    b.commit();

    // Numbers given anew: the next one follows them, also past a head number typed by hand.
    Transaction c(*office, TransactionParams::window());
    addHorse(c, QStringLiteral("Cello"), 0);
    addHorse(c, QStringLiteral("Dorado"), 0);
    c.executeImmediate(QStringLiteral("EXECUTE PROCEDURE KOPFNUMMERNVERGEBEN('A', '1')"));
    EXPECT_EQ(drawHeadNumber(c), 4);
    c.executeImmediate(QStringLiteral("UPDATE PFERDE SET KOPFNUMMER = 40 WHERE NAME = 'Cello'"));
    EXPECT_EQ(drawHeadNumber(c), 41);
    c.commit();
}
