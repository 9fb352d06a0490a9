#pragma once

#include "data/CalculationService.h"
#include "scoring/ChampionshipCalculation.h"
#include "scoring/RankingCalculation.h"

#include <QList>

#include <vector>

class Connection;
class Transaction;

// The ranking and championship calculations over the database, as the data module offers them
// (RangfolgeRechnen, MeisterschaftRechnen). MyTransaction: the caller's transaction, which the caller
// commits; without it the calculation runs in a transaction of its own. NoUpload has no effect.
// Errors (a database error, a score that cannot be computed, a row that could not be written) are
// thrown; see RankingCalculation and ChampionshipCalculation for what stays written.
RankingCalculation::Result RangfolgeRechnen(Connection& connection, int FolgenID, bool Silent,
                                            Transaction* MyTransaction, bool NoUpload, StatusBar& statusBar);
// Several rankings one after the other, each in a transaction of its own as RangfolgeRechnen without
// a transaction, their rows read ahead together (a few rankings at a time): the same results as
// RangfolgeRechnen for each in turn. Stops at the first error, which is thrown; the rankings
// before it stay calculated.
std::vector<RankingCalculation::Result> RangfolgenRechnen(Connection& connection, const QList<int>& FolgenIDs,
                                                          bool Silent, StatusBar& statusBar);
ChampionshipCalculation::Result MeisterschaftRechnen(Connection& connection, int FolgenID, bool Silent,
                                                     Transaction* MyTransaction, bool NoUpload,
                                                     StatusBar& statusBar);

// The calculations above on one connection, reporting in one status bar: what the program gives
// the data module.
class DbCalculations : public CalculationService {
public:
    DbCalculations(Connection& connection, StatusBar& statusBar)
        : m_connection(connection), m_statusBar(statusBar)
    {
    }

    void RangfolgeRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload) override;
    void RangfolgenRechnen(const QList<int>& FolgenIDs, bool Silent) override;
    void MeisterschaftRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload) override;

private:
    Connection& m_connection;
    StatusBar& m_statusBar;
};
