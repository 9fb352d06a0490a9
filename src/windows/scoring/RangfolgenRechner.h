#pragma once

#include <QList>

#include <functional>

class QuerySource;
class Transaction;

// The data module's RangfolgeRechnen as the ranking windows call it: the program passes its data
// module's, tests one over their own connection. MyTransaction: the caller's transaction, or none
// for one of the calculation's own. Throws the calculation's errors.
using RangfolgenRechner = std::function<void(int FolgenID, bool Silent, Transaction* MyTransaction)>;

// Several rankings one after the other, each in a transaction of its own (the data module's
// RangfolgenRechnen reads their rows ahead together). Stops at the first error and throws it.
using RangfolgenListeRechner = std::function<void(const QList<int>& FolgenIDs, bool Silent)>;

// The database transaction behind a window's or dialog's transaction.
Transaction& DatabaseTransactionOf(QuerySource& source);
