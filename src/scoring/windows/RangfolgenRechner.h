#pragma once

#include <functional>

class QuerySource;
class Transaction;

// The data module's RangfolgeRechnen as the ranking windows call it: the program passes its data
// module's, tests one over their own connection. MyTransaction: the caller's transaction, or none
// for one of the calculation's own. Throws the calculation's errors.
using RangfolgenRechner = std::function<void(int FolgenID, bool Silent, Transaction* MyTransaction)>;

// The database transaction behind a window's or dialog's transaction.
Transaction& DatabaseTransactionOf(QuerySource& source);
