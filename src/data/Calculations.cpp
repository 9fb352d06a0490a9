#include "Calculations.h"

#include "DbCalculationTransaction.h"
#include "DbChampionshipStore.h"
#include "DbRankingStore.h"

RankingCalculation::Result RangfolgeRechnen(Connection& connection, int FolgenID, bool Silent,
                                            Transaction* MyTransaction, bool /*NoUpload*/,
                                            StatusBar& statusBar)
{
    DbCalculationTransaction transaction(connection, MyTransaction);
    DbRankingStore store(transaction.transaction());
    return RankingCalculation(store, transaction, statusBar).run(FolgenID, Silent);
}

ChampionshipCalculation::Result MeisterschaftRechnen(Connection& connection, int FolgenID, bool Silent,
                                                     Transaction* MyTransaction, bool /*NoUpload*/,
                                                     StatusBar& statusBar)
{
    DbCalculationTransaction transaction(connection, MyTransaction);
    DbChampionshipStore store(transaction.transaction());
    return ChampionshipCalculation(store, transaction, statusBar).run(FolgenID, Silent);
}
