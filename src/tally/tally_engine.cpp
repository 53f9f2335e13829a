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
            counter.feedNumbers(rows[hit.row].numbers, hit.pos);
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
        audit->rows = collector->finish();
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

Text slipAfterTally(std::string_view slip, bool autoClear, const LocalTime& time)
{
    if (autoClear)
        return {};
    return Text(slip) + tallyStamp(time);
}

} // namespace lorvane
