#pragma once

#include <QtGlobal>

class QuerySource;

// Swaps the marks of two judge positions of one entry in one competition (a judging sheet that
// went to the wrong position). Runs in the window's transaction; the window commits.
void NotenTauschen(QuerySource& transaction, qint64 datenId, int pruefungId, int richter1, int richter2);
