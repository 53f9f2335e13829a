#include "board/bet_ledger.h"

namespace lorvane {

void BetLedger::addAmount(int number, double amount)
{
    setEntry(number, numberToText(static_cast<double>(value(number)) + amount));
}

std::int32_t BetLedger::total() const
{
    // 49 values of 32 bits sum exactly in a double; the total keeps the low 32 bits.
    double sum = 0;
    for (int n = 1; n <= Size; ++n)
        sum += value(n);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(sum)));
}

} // namespace lorvane
