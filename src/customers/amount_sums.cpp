/*
 * Adds stored amount texts into 64-bit sums, one per column, and narrows each to 32 bits only when
 * the sums are read out.
 */
#include "customers/amount_sums.h"

#include "text/text.h"

namespace lorvane {

namespace {

// Keeps the low 32 bits, so 3000000000 comes back as -1294967296.
std::int32_t wrapped(std::int64_t sum)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

} // namespace

void AmountSums::add(int column, std::string_view text)
{
    m_sums[static_cast<std::size_t>(column)] += toInteger(text);
}

BookSums AmountSums::sums() const
{
    BookSums sums;
    for (int n = 0; n < NumberCount; ++n)
        sums.numbers[static_cast<std::size_t>(n)] = wrapped(m_sums[static_cast<std::size_t>(n)]);
    sums.total = wrapped(m_sums[NumberCount]);
    return sums;
}

} // namespace lorvane
