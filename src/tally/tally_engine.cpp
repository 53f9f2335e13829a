#include "tally/tally_engine.h"
#include "tally/tally_notices.h"

#include "tally/audit/audit_rows.h"
#include "tally/bet_counter.h"
#include "tally/category_table.h"
#include "tally/tally_words.h"
#include "text/gbk.h"

#include <optional>

namespace lorvane {

Reports TallyEngine::run(std::string_view slip, std::string_view keywordText, bool filterBracketsOn,
    BetLedger& ledger, int zodiacYear, TallyAudit* audit)
{
    return run(slip, keywordText, filterBracketsOn, ledger, zodiacYear, TaughtWords(), audit);
}

Reports TallyEngine::run(std::string_view slip, std::string_view keywordText, bool filterBracketsOn,
    BetLedger& ledger, int zodiacYear, const TaughtWords& taughtWords, TallyAudit* audit)
{
    // The audit follows every byte of the working text back to the slip as the steps rewrite it.
    std::optional<SlipTrace> trace;
    if (audit)
        trace.emplace(slip);
    SlipTrace* traced = trace ? &*trace : nullptr;
    Text working = padSlip(slip, traced);
    if (filterBracketsOn)
        working = filterBrackets(working, traced);
    working = normaliseKeywords(working, keywordText, traced);
    working = markAmountsOnce(working, traced);

    // The pair bets are counted and cut out, and the each bets counted on what is left, as the
    // text with its categories expanded streams past: that text is never written out.
    std::optional<AuditCollector> collector;
    if (audit)
        collector.emplace(slip, *trace);
    BetCounter counter(BetCounter::PairBets::Counted, collector ? &*collector : nullptr);
    {
        // Without taught words the year's table serves, exactly as before there were any.
        std::shared_ptr<const CategoryTable> taughtTable;
        if (!taughtWords.empty())
            taughtTable = categoryTableFor(zodiacYear, taughtWords);
        const CategoryTable& table = taughtTable ? *taughtTable : categoryTableFor(zodiacYear);
        const std::vector<CategoryHit> hits = categoryHits(working, table);
        const auto& rows = table.rows();
        const std::string_view text(working);
        std::size_t pos = 0;
        for (const CategoryHit& hit : hits) {
            counter.feed(text.substr(pos, hit.pos - pos), pos);
            counter.feedNumbers(rows[hit.row].numbers, hit.pos, rows[hit.row].word.size());
            pos = hit.pos + rows[hit.row].word.size();
        }
        counter.feed(text.substr(pos), pos);
        counter.finish();
    }

    Reports found;
    if (counter.badPairs() > 0)
        found.emplace_back(notices::BadAmount);
    // Both sweeps of the each pass, 01-24 and 25-49, report every bad segment.
    for (std::size_t i = 0; i < 2 * counter.badSegments(); ++i)
        found.emplace_back(notices::BadAmount);
    counter.applyTo(ledger);

    if (audit) {
        audit->slip = Text(slip);
        AuditCollector::Result read = collector->finish();
        audit->rows = std::move(read.rows);
        audit->notes = std::move(read.notes);
    }
    return found;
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

std::optional<SlipStamp> lastTallyStamp(std::string_view slip)
{
    static const Text open = gbkText("【此单已统计 ");
    static const Text close = gbkText("】");
    // The last one: whatever stands before it was counted by an earlier tally too.
    std::optional<SlipStamp> found;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = findAtCharStart(slip, open, from);
        if (at == std::string_view::npos)
            break;
        const std::size_t closing = findAtCharStart(slip, close, at + open.size());
        if (closing == std::string_view::npos)
            break;
        SlipStamp stamp;
        stamp.time = trimSpaces(slip.substr(at + open.size(), closing - at - open.size()));
        stamp.begin = at;
        // The blank line the tally wrote before it, and its own line break, belong to it.
        for (int breaks = 0; breaks < 2 && stamp.begin >= 2 && slip.substr(stamp.begin - 2, 2) == "\r\n"; ++breaks)
            stamp.begin -= 2;
        stamp.end = closing + close.size();
        if (slip.substr(stamp.end, 2) == "\r\n")
            stamp.end += 2;
        from = stamp.end;
        found = std::move(stamp);
    }
    return found;
}

Text slipAfterTally(std::string_view slip, bool autoClear, const LocalTime& time)
{
    if (autoClear)
        return {};
    return Text(slip) + tallyStamp(time);
}

} // namespace lorvane
