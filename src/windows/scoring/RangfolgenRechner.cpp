/*
 * Casts the source to FbQuerySource and returns its transaction by reference; another kind of
 * source raises std::logic_error.
 */
#include "windows/scoring/RangfolgenRechner.h"

#include "forms/FbQuerySource.h"

#include <stdexcept>

Transaction& DatabaseTransactionOf(QuerySource& source)
{
    auto* fb = dynamic_cast<FbQuerySource*>(&source);
    if (!fb)
        throw std::logic_error("the ranking windows need a database transaction");
    return fb->transaction();
}
