#pragma once

#include <QtGlobal>

class Transaction;

// Swaps the marks of two judge positions of one entry in one competition (a judging sheet that
// went to the wrong position). Runs in the caller's transaction; the caller commits.
void NotenTauschen(Transaction& transaction, qint64 datenId, int pruefungId, int richter1, int richter2);
