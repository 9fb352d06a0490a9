/*
 * Puts together the parts of a ranking or championship calculation and runs it. Each function
 * creates the transaction first, then a store that works in it, then the calculation that uses
 * both, and hands back the calculation's result. The transaction is either the caller's or one of
 * its own, and for rankings this also decides how a pass is undone.
 */
#include "Calculations.h"

#include "DbCalculationTransaction.h"
#include "DbChampionshipStore.h"
#include "DbRankingStore.h"

namespace {

// A transaction of the calculation's own holds nothing written before the ranking's one pass.
DbRankingStore::PassUndo passUndoOf(const DbCalculationTransaction& transaction)
{
    // In a caller's transaction a full rollback would also discard what the caller wrote before,
    // so there only the part since a savepoint is undone.
    return transaction.isOwn() ? DbRankingStore::PassUndo::TransactionRollback
                               : DbRankingStore::PassUndo::Savepoint;
}

} // namespace

RankingCalculation::Result RangfolgeRechnen(Connection& connection, int FolgenID, bool Silent,
                                            Transaction* MyTransaction, bool /*NoUpload*/,
                                            StatusBar& statusBar)
{
    // Declared before the store, which uses it: locals are destroyed in reverse order, so the
    // transaction outlives the store.
    DbCalculationTransaction transaction(connection, MyTransaction);
    DbRankingStore store(transaction.transaction(), nullptr, passUndoOf(transaction));
    return RankingCalculation(store, transaction, statusBar).run(FolgenID, Silent);
}

std::vector<RankingCalculation::Result> RangfolgenRechnen(Connection& connection, const QList<int>& FolgenIDs,
                                                          bool Silent, StatusBar& statusBar)
{
    std::vector<RankingCalculation::Result> results;
    // Works through the list in groups of at most MaxRankings. Were the limit 10, 23 rankings
    // would run as groups of 10, 10 and 3; mid() cuts the last one short. An empty list gives an
    // empty result.
    for (qsizetype first = 0; first < FolgenIDs.size();
         first += static_cast<qsizetype>(RankingsReadAhead::MaxRankings)) {
        const QList<int> some = FolgenIDs.mid(first, static_cast<qsizetype>(RankingsReadAhead::MaxRankings));
        // One read-ahead serves all stores of its group, so it has to live until the group's last
        // ranking is done.
        RankingsReadAhead readAhead(connection, std::vector<int>(some.begin(), some.end()));
        for (int id : some) {
            // Created inside the loop, so one ranking's transaction object is gone before the next
            // ranking begins.
            DbCalculationTransaction transaction(connection, nullptr);
            DbRankingStore store(transaction.transaction(), &readAhead, passUndoOf(transaction));
            results.push_back(RankingCalculation(store, transaction, statusBar).run(id, Silent));
        }
    }
    // Results stand in the order of FolgenIDs, one for each entry, so a number listed twice has
    // two results.
    return results;
}

ChampionshipCalculation::Result MeisterschaftRechnen(Connection& connection, int FolgenID, bool Silent,
                                                     Transaction* MyTransaction, bool /*NoUpload*/,
                                                     StatusBar& statusBar)
{
    DbCalculationTransaction transaction(connection, MyTransaction);
    DbChampionshipStore store(transaction.transaction());
    return ChampionshipCalculation(store, transaction, statusBar).run(FolgenID, Silent);
}
