#include "calculation/Calculations.h"

#include "data/Connection.h"

#include "calculation/DbCalculationTransaction.h"
#include "calculation/DbChampionshipStore.h"
#include "calculation/DbRankingStore.h"

#include <QtGlobal>

#include <exception>
#include <future>
#include <memory>
#include <utility>

namespace {

// A transaction of the calculation's own holds nothing written before the ranking's one pass.
DbRankingStore::PassUndo passUndoOf(const DbCalculationTransaction& transaction)
{
    return transaction.isOwn() ? DbRankingStore::PassUndo::TransactionRollback
                               : DbRankingStore::PassUndo::Savepoint;
}

} // namespace

RankingCalculation::Result RangfolgeRechnen(Connection& connection, int FolgenID, bool Silent,
                                            Transaction* MyTransaction, bool /*NoUpload*/,
                                            StatusBar& statusBar)
{
    DbCalculationTransaction transaction(connection, MyTransaction);
    DbRankingStore store(transaction.transaction(), nullptr, passUndoOf(transaction));
    return RankingCalculation(store, transaction, statusBar).run(FolgenID, Silent);
}

namespace {

// Reads rankings ahead on a connection of its own, in a thread of its own, while the caller
// calculates the ones read before: the server reads the next rankings while it writes the last.
// One read at a time; the connection is opened by the first.
class BackgroundReadAhead {
public:
    explicit BackgroundReadAhead(ConnectParams params) : m_params(std::move(params)) {}

    void start(std::vector<int> ids)
    {
        m_ids = ids;
        m_read = std::async(std::launch::async, [this, ids = std::move(ids)] {
            if (!m_connection.isOpen())
                m_connection.open(m_params);
            return std::make_unique<RankingsReadAhead>(m_connection, ids);
        });
    }

    // The rankings read; read again on connection when the read in the background failed (its
    // error, if it is one of the database, comes again there).
    std::unique_ptr<RankingsReadAhead> take(Connection& connection)
    {
        try {
            return m_read.get();
        }
        catch (const std::exception& e) {
            qWarning("Rankings read in the background failed, read again: %s", e.what());
            return std::make_unique<RankingsReadAhead>(connection, m_ids);
        }
    }

private:
    ConnectParams m_params;
    Connection m_connection;
    std::vector<int> m_ids;
    std::future<std::unique_ptr<RankingsReadAhead>> m_read;
};

} // namespace

std::vector<RankingCalculation::Result> RangfolgenRechnen(Connection& connection, const QList<int>& FolgenIDs,
                                                          bool Silent, StatusBar& statusBar)
{
    std::vector<std::vector<int>> parts;
    for (qsizetype first = 0; first < FolgenIDs.size();
         first += static_cast<qsizetype>(RankingsReadAhead::MaxRankings)) {
        const QList<int> some = FolgenIDs.mid(first, static_cast<qsizetype>(RankingsReadAhead::MaxRankings));
        parts.emplace_back(some.begin(), some.end());
    }
    std::vector<RankingCalculation::Result> results;
    if (parts.empty())
        return results;
    // The first part is read here; each next one in the background while the one before is
    // calculated (the reader is made first, so it outlives a read still running when a
    // calculation throws).
    BackgroundReadAhead background(connection.params());
    auto readAhead = std::make_unique<RankingsReadAhead>(connection, parts.front());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const bool next = part + 1 < parts.size();
        if (next)
            background.start(parts[part + 1]);
        for (int id : parts[part]) {
            DbCalculationTransaction transaction(connection, nullptr);
            DbRankingStore store(transaction.transaction(), readAhead.get(), passUndoOf(transaction));
            results.push_back(RankingCalculation(store, transaction, statusBar).run(id, Silent));
        }
        if (next)
            readAhead = background.take(connection);
    }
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

void DbCalculations::RangfolgeRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload)
{
    ::RangfolgeRechnen(m_connection, FolgenID, Silent, MyTransaction, NoUpload, m_statusBar);
}

void DbCalculations::RangfolgenRechnen(const QList<int>& FolgenIDs, bool Silent)
{
    ::RangfolgenRechnen(m_connection, FolgenIDs, Silent, m_statusBar);
}

void DbCalculations::MeisterschaftRechnen(int FolgenID, bool Silent, Transaction* MyTransaction,
                                          bool NoUpload)
{
    ::MeisterschaftRechnen(m_connection, FolgenID, Silent, MyTransaction, NoUpload, m_statusBar);
}
