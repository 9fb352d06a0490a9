#pragma once

#include <QList>

class Transaction;

// The ranking and championship calculations the data module runs for its callers
// (TDataMod::RangfolgeRechnen, MeisterschaftRechnen). They live above the data layer, beside
// the calculation they feed; the program's wire() gives the data module one.
class CalculationService {
public:
    virtual ~CalculationService() = default;

    // Brings ranking FolgenID up to date: in MyTransaction when given, else in a transaction of
    // its own. Status text and progress go to the main window unless Silent.
    virtual void RangfolgeRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload) = 0;
    // Several rankings, each in a transaction of its own.
    virtual void RangfolgenRechnen(const QList<int>& FolgenIDs, bool Silent) = 0;
    virtual void MeisterschaftRechnen(int FolgenID, bool Silent, Transaction* MyTransaction,
                                      bool NoUpload) = 0;
};
