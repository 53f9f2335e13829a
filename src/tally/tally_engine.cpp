#include "tally/tally_engine.h"
#include "tally/tally_notices.h"

#include "tally/category_table.h"
#include "tally/tally_words.h"
#include "text/gbk.h"
#include "text/regex_pattern.h"

namespace lorvane {

TallyEngine::TallyEngine(Prompter& prompter)
    : m_prompter(prompter)
{
}

void TallyEngine::run(std::string_view slip, std::string_view keywordText, bool filterBracketsOn,
    BetLedger& ledger, int zodiacYear)
{
    static const RegexPattern pairPattern("\\d\\d=[0-9]+", RegexPattern::MultiLine);

    m_working = expandCategories(preprocessSlip(slip, keywordText, filterBracketsOn), zodiacYear);

    // Pair bets are counted, then cut out of the text, so the each-format pass never sees
    // their digits again.
    const auto ranges = pairPattern.matchRanges(m_working);
    TextList pairs;
    pairs.reserve(ranges.size());
    Text rest;
    rest.reserve(m_working.size());
    std::size_t pos = 0;
    for (const auto& [begin, end] : ranges) {
        pairs.emplace_back(m_working, begin, end - begin);
        rest.append(m_working, pos, begin - pos);
        pos = end;
    }
    rest.append(m_working, pos, Text::npos);
    m_working = std::move(rest);

    if (addPairBets(pairs, ledger) > 0)
        showNotice(m_prompter, notices::BadAmount);
    addEachBets(m_working, ledger, m_prompter);
}

const Text& eachKeyword()
{
    static const Text word = gbkText("各");
    return word;
}

const Text& amountMark()
{
    static const Text word = gbkText("元");
    return word;
}

Text tallyStamp(const LocalTime& time)
{
    static const Text open = gbkText("\r\n\r\n【此单已统计 ");
    static const Text close = gbkText("】\r\n");
    return open + formatTimestamp(time) + close;
}

Text slipAfterTally(std::string_view slip, bool autoClear, const LocalTime& time)
{
    if (autoClear)
        return {};
    return Text(slip) + tallyStamp(time);
}

} // namespace lorvane
