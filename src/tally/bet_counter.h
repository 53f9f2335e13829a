#pragma once

#include "board/bet_ledger.h"
#include "tally/audit_kind.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace lorvane {

// The pair and each passes over a working text that arrives in pieces, so that the text with its
// categories expanded never has to exist as a whole: a slip of category words grows up to 38-fold
// when written out. Fed the same bytes in the same order, it counts exactly what the passes count
// on the whole text: the pair bets found left to right by "\d\d=[0-9]+" and cut out, then the each
// bets of the segments that end in "元".
class BetCounter {
public:
    enum class PairBets { Counted, Ignored };

    // A bet as read, placed in the text fed: the first and the last byte that belong to it.
    struct Record {
        AuditKind kind = AuditKind::Each;
        std::size_t first = 0;
        std::size_t last = 0;
        bool hasAmount = false;
        std::int32_t amount = 0;
        std::int64_t count = 0; // additions made
        std::uint64_t numbers = 0; // the numbers added to: bit n - 1 for number n

        // For a segment with 各, what a reader checks when the figures look wrong: where the 各
        // stands, where its amount was read from (digits, or the category word whose first number
        // became the amount), and whether those parts stand apart.
        std::size_t eachAt = 0;
        bool amountFound = false;
        std::size_t amountFirst = 0;
        std::size_t amountLast = 0;
        bool amountFromWord = false;
        bool amountApart = false; // anything, a line break included, between the 各 and the amount
        bool numbersAbove = false; // a line break between the first number and the 各
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void read(const Record& record) = 0;
    };

    // With a listener, it hears of every pair bet and every segment with 各, in the order they end.
    explicit BetCounter(PairBets pairBets, Listener* listener = nullptr);

    // `at` is where the text stands in the whole text fed.
    void feed(std::string_view text, std::size_t at = 0);
    // A category word's replacement text: a blank, the numbers each followed by a blank. The
    // numbers stand where the word of `wordLength` bytes stood, at `wordAt`.
    void feedNumbers(const std::vector<int>& numbers, std::size_t wordAt = 0, std::size_t wordLength = 1);
    // The end of the text; what stands after the last "元" is no segment.
    void finish();

    // Pair bets whose amount does not fit 32 bits (they add nothing).
    std::size_t badPairs() const { return m_badPairs; }
    // Segments with "各" whose amount is 0, missing or beyond 32 bits; each sweep reports each.
    std::size_t badSegments() const { return m_badSegments; }

    // Writes the sums into the entries the bets touched, as the passes would have left them.
    void applyTo(BetLedger& ledger) const;

private:
    // What one pass added to one number: additions are read, added and written back one at a
    // time, so the entry's text in the end is the 32-bit wrap of everything before the last
    // addition, plus the last addition as it was.
    struct Sums {
        bool touched = false;
        std::uint32_t total = 0;
        std::int32_t last = 0;

        void add(std::uint64_t times, std::int32_t amount);
    };

    // An amount's digits, read as fitsInteger and toInteger read the whole text.
    struct Amount {
        bool negative = false;
        std::uint64_t value = 0;
        int significantDigits = 0;

        void start(bool minus);
        void digit(int d);
        bool fits() const;
        std::int32_t toInt() const;
    };

    void character(std::uint32_t c, std::size_t at);
    void eachCharacter(std::uint32_t c, std::size_t at);
    void finishPair();
    void endSegment(std::size_t markAt);
    bool pendingCouldStartPair() const;
    bool quiet() const;
    // The first place at or after `pos` that is not a character quiet() lets pass.
    std::size_t skipQuiet(const unsigned char* data, std::size_t pos, std::size_t size) const;

    static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);

    const bool m_countPairs;
    Listener* const m_listener;
    const std::uint32_t m_eachCode; // 各 and 元 as characters
    const std::uint32_t m_markCode;

    // Decoding: a lead byte whose second byte has not arrived yet.
    int m_lead = -1;
    std::size_t m_leadAt = 0;

    // Pair search: up to three characters that could still begin "\d\d=\d", then the digits.
    std::array<std::uint32_t, 4> m_pending{};
    std::array<std::size_t, 4> m_pendingAt{};
    int m_pendingCount = 0;
    bool m_inPair = false;
    int m_pairNumber = 0;
    Amount m_pairAmount;
    std::size_t m_pairFirst = 0;
    std::size_t m_pairLast = 0;
    std::size_t m_badPairs = 0;

    // The current segment.
    bool m_seenEach = false;
    enum class AmountState { Seeking, Digits, Done } m_amountState = AmountState::Seeking;
    bool m_previousMinus = false;
    Amount m_amount;
    int m_previousDigit = -1;
    std::size_t m_previousDigitAt = 0;
    std::size_t m_firstNumberAt = Nowhere;
    std::size_t m_eachAt = 0;
    std::size_t m_amountFirst = 0;
    std::size_t m_amountLast = 0;
    bool m_amountFromWord = false;
    bool m_amountApart = false;
    bool m_numbersAbove = false;
    bool m_previousNumberCounted = false;
    int m_previousNumber = 0;
    std::array<std::uint64_t, BetLedger::Size + 1> m_counts{};
    std::vector<int> m_countedNumbers;
    std::size_t m_badSegments = 0;

    std::array<Sums, BetLedger::Size + 1> m_pairSums{};
    std::array<Sums, BetLedger::Size + 1> m_eachSums{};
};

} // namespace lorvane
