#include "support/accumulate.h"

#include "tally/bet_counter.h"
#include "tally/tally_notices.h"

#include <array>

namespace lorvane {

namespace {

// Whether a run of digits, with an optional leading minus, names a value a 32-bit amount can
// hold. A longer value would wrap into an unrelated amount when read, so it counts as mistyped.
bool fitsInteger(std::string_view digits)
{
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (digits.size() != limit.size())
        return digits.size() < limit.size();
    return digits <= limit;
}

int boardNumber(char tens, char ones)
{
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return 0;
    const int n = (tens - '0') * 10 + (ones - '0');
    return n >= 1 && n <= BetLedger::Size ? n : 0;
}

// Additions to the ledger during one pass. Adding to an entry reads its text with toInteger
// (which wraps to 32 bits), adds as a double and writes numberToText of the sum. Once the pass
// has written an entry, its text is the plain decimal of an exact sum of two 32-bit values, so
// reading it back is just the 32-bit wrap of that sum. Keeping the sum as a 64-bit integer and
// writing the text once at the end gives the very same text without a text round trip per bet.
class LedgerAdditions {
public:
    explicit LedgerAdditions(const BetLedger& ledger)
        : m_ledger(ledger)
    {
    }

    void add(int number, std::int32_t amount)
    {
        const auto i = static_cast<std::size_t>(number);
        const std::int64_t current = m_touched[i]
            ? static_cast<std::int32_t>(static_cast<std::uint32_t>(m_sum[i]))
            : m_ledger.value(number);
        m_sum[i] = current + amount;
        m_touched[i] = true;
    }

    void writeBack(BetLedger& ledger) const
    {
        for (int n = 1; n <= BetLedger::Size; ++n)
            if (m_touched[static_cast<std::size_t>(n)])
                ledger.setEntry(n, integerToText(m_sum[static_cast<std::size_t>(n)]));
    }

private:
    const BetLedger& m_ledger;
    std::array<std::int64_t, BetLedger::Size + 1> m_sum{};
    std::array<bool, BetLedger::Size + 1> m_touched{};
};

} // namespace

std::string_view firstIntegerText(std::string_view text)
{
    std::size_t previous = std::string_view::npos;
    for (std::size_t pos = 0; pos < text.size(); previous = pos, pos += charLengthAt(text, pos)) {
        if (text[pos] < '0' || text[pos] > '9')
            continue;
        // A minus belongs to the number when it is the character right before the first digit.
        const bool minus = previous != std::string_view::npos && previous + 1 == pos && text[previous] == '-';
        std::size_t end = pos;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return minus ? text.substr(previous, end - previous) : text.substr(pos, end - pos);
    }
    return {};
}

int addPairBets(const TextList& pairs, BetLedger& ledger)
{
    int badAmounts = 0;
    LedgerAdditions additions(ledger);
    for (const Text& match : pairs) {
        if (match.size() < 4 || match[2] != '=')
            continue;
        // Every match is a pair bet, whatever its number: a mistyped amount is reported even
        // where the number would add nothing.
        const std::string_view amount = std::string_view(match).substr(3);
        if (!fitsInteger(amount)) {
            ++badAmounts;
            continue;
        }
        const int number = boardNumber(match[0], match[1]);
        if (number != 0)
            additions.add(number, toInteger(amount));
    }
    additions.writeBack(ledger);
    return badAmounts;
}

Reports addEachBets(std::string_view working, BetLedger& ledger)
{
    Reports found;
    BetCounter counter(BetCounter::PairBets::Ignored);
    counter.feed(working);
    counter.finish();
    // Both sweeps, 01-24 and 25-49, report every bad segment.
    for (std::size_t i = 0; i < 2 * counter.badSegments(); ++i)
        found.emplace_back(notices::BadAmount);
    counter.applyTo(ledger);
    return found;
}

} // namespace lorvane
