#pragma once

// The total slip's sums over stored amount texts, for every book: each text counts as the board
// reads it (toInteger), so that one stored text is one amount on the customer's board, in the
// journal's changes and in the total slip alike ("1e3" is 1 everywhere, never 1000 in the total).

#include "customers/book_store.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace lorvane {

class AmountSums {
public:
    // Column 0 ... 48 the amounts of 01 ... 49, 49 the total (heji).
    static constexpr int Columns = NumberCount + 1;

    void add(int column, std::string_view text);
    // Each sum kept in 32 bits the way the text-to-integer rule wraps a long run of digits.
    BookSums sums() const;

private:
    // A 64-bit sum of 32-bit values cannot overflow before some four billion rows.
    std::array<std::int64_t, Columns> m_sums{};
};

} // namespace lorvane
