#include "tally/tally_engine.h"

#include "text/gbk.h"
#include "text/regex_pattern.h"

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

struct EachSegment {
    std::string_view numbers; // the part before the first 各
    Text amountText;          // the first integer after 各, as written
    bool amountValid = false;
};

} // namespace

const Text& badAmountTitle()
{
    static const Text title = gbkText("错误");
    return title;
}

const Text& badAmountText()
{
    static const Text text = gbkText("下注金额有错，请重新核对。");
    return text;
}

int addPairBets(const TextList& pairs, BetLedger& ledger)
{
    int badAmounts = 0;
    for (const Text& match : pairs) {
        const int number = match.size() >= 2 ? boardNumber(match[0], match[1]) : 0;
        if (number == 0)
            continue;
        const std::string_view amount = std::string_view(match).substr(3);
        if (!fitsInteger(amount)) {
            ++badAmounts;
            continue;
        }
        ledger.addAmount(number, toInteger(amount));
    }
    return badAmounts;
}

void addEachBets(std::string_view working, BetLedger& ledger, Prompter& prompter)
{
    static const Text each = gbkText("各");
    static const Text mark = gbkText("元");
    static RegexPattern amountPattern("-?\\d+", RegexPattern::NoFlags);

    // Both sweeps cut the same text the same way, so the segments are found once. A segment
    // without 各 carries no amount of its own and adds nothing.
    std::vector<EachSegment> segments;
    for (std::size_t begin = 0;;) {
        const std::size_t markAt = findAtCharStart(working, mark, begin);
        if (markAt == std::string_view::npos)
            break;
        const std::string_view segment = working.substr(begin, markAt - begin);
        begin = markAt + mark.size();
        const std::size_t eachAt = findAtCharStart(segment, each);
        if (eachAt == std::string_view::npos)
            continue;
        EachSegment s;
        s.numbers = segment.substr(0, eachAt);
        const Text amountText = trimSpaces(segment.substr(eachAt + each.size()));
        s.amountText = matchText(amountPattern.firstMatch(amountText));
        s.amountValid = fitsInteger(s.amountText) && toInteger(s.amountText) != 0;
        segments.push_back(std::move(s));
    }

    for (const auto& [first, last] : {std::pair{1, 24}, std::pair{25, BetLedger::Size}}) {
        for (const EachSegment& s : segments) {
            if (!s.amountValid) {
                prompter.message(MessageIcon::Error, badAmountTitle(), badAmountText());
                continue;
            }
            // Occurrences of each two-digit text, counted like splitText would: left to right,
            // at character starts, not overlapping themselves ("111" holds 11 once; "101"
            // holds both 10 and 01).
            std::array<int, BetLedger::Size + 1> count{};
            std::array<std::size_t, BetLedger::Size + 1> nextFree{};
            const std::string_view text = s.numbers;
            for (std::size_t pos = 0; pos + 1 < text.size(); pos += charLengthAt(text, pos)) {
                const int n = boardNumber(text[pos], text[pos + 1]);
                if (n != 0 && pos >= nextFree[static_cast<std::size_t>(n)]) {
                    ++count[static_cast<std::size_t>(n)];
                    nextFree[static_cast<std::size_t>(n)] = pos + 2;
                }
            }
            const double amount = toInteger(s.amountText);
            for (int n = first; n <= last; ++n) {
                for (int i = 0; i < count[static_cast<std::size_t>(n)]; ++i)
                    ledger.addAmount(n, amount);
            }
        }
    }
}

} // namespace lorvane
