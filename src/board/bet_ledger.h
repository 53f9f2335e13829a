#pragma once

#include "text/text.h"

#include <array>
#include <cstdint>

namespace lorvane {

// The 49 running amounts of the board, held as the texts the entries show. The text is the
// stored form: readers convert it with toInteger, writers replace it with numberToText.
class BetLedger {
public:
    static constexpr int Size = 49;

    const Text& entry(int number) const { return m_entries[static_cast<std::size_t>(number - 1)]; }
    void setEntry(int number, Text text)
    {
        m_entries[static_cast<std::size_t>(number - 1)] = std::move(text);
    }
    std::int32_t value(int number) const { return toInteger(entry(number)); }

    // Reads the entry, adds as a double (so two 32-bit values cannot overflow) and writes back.
    void addAmount(int number, double amount);

    // BoardTotal: the 49 values summed exactly, kept in the low 32 bits.
    std::int32_t total() const;

    const std::array<Text, Size>& entries() const { return m_entries; }

private:
    std::array<Text, Size> m_entries;
};

} // namespace lorvane
