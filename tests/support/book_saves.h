#pragma once

// A save whose values replace the row's, as a board without a stored base saves: what the tests
// and benchmarks of the book store rows with when the board that made them does not matter.

#include "customers/book_store.h"

#include <optional>

namespace lorvane::test {

inline Outcome<std::optional<JournaledChange>> saveReplacing(BookStore& store, const Text& name,
    const AmountTexts& amounts, const Text& total, const Text& slip, const BoardChange& change)
{
    return store.saveTally(name, SavedValues{amounts, total, slip, std::nullopt}, change);
}

} // namespace lorvane::test
