// The tally on any bytes: slip, keyword text, bracket setting and start board all come from the
// input. Nothing may crash, hang or read out of bounds; every entry the tally writes must be a
// plain whole number; and on inputs small enough for the literal passes to be quick, the board,
// the messages and the text of every stage must be exactly theirs.

#include "support/fakes.h"
#include "support/literal_tally.h"
#include "support/preprocess_slip.h"
#include "tally/audit/doubts.h"
#include "tally/tally_engine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace lorvane;

// The literal passes take time with the square of these; past them only the fast passes run.
constexpr std::size_t LiteralSlipLimit = 2048;
constexpr std::size_t LiteralKeywordLimit = 48;

[[noreturn]] void fail(const char* what, const Text& slip, const Text& keywords, bool filter)
{
    std::fprintf(stderr, "%s\nslip: %s\nkeywords: %s\nfilter: %d\n", what, gbkToUtf8(slip).c_str(),
        gbkToUtf8(keywords).c_str(), filter ? 1 : 0);
    std::abort();
}

bool isPlainWholeNumber(const Text& text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Words taught beside the table: ones that hold a table word (红肖, 头单 inside 0头单) or stand
// inside one (合), so that the order of the rows is tried along with the matcher.
const TaughtWords& taughtWords()
{
    static const TaughtWords words = {
        {gbkText("家禽"), gbkText("牛.马.羊.鸡.狗.猪")},
        {gbkText("红肖"), gbkText("鼠.兔.马.鸡")},
        {gbkText("头单"), gbkText("1.2")},
        {gbkText("合"), gbkText("金.49")},
        {gbkText("前三"), gbkText("01.02.03")},
    };
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool filter = input.ConsumeBool();
    const Text keywords = input.ConsumeBool() ? gbkText("号.数.码.买.下.压")
                                              : Text(input.ConsumeRandomLengthString(LiteralKeywordLimit));
    BetLedger start;
    for (int i = 0, n = input.ConsumeIntegralInRange(0, 3); i < n; ++i) {
        const int number = input.ConsumeIntegralInRange(1, BetLedger::Size);
        start.setEntry(number, Text(input.ConsumeRandomLengthString(16)));
    }
    // Every byte string is a text of the program: GBK is read byte by byte, broken or not.
    const Text slip(input.ConsumeRemainingBytesAsString());

    test::ScriptedPrompter prompter;
    BetLedger board = start;
    showReports(prompter, TallyEngine().run(slip, keywords, filter, board));
    for (int n = 1; n <= BetLedger::Size; ++n)
        if (board.entry(n) != start.entry(n) && !isPlainWholeNumber(board.entry(n)))
            fail("an entry the tally wrote is no plain whole number", slip, keywords, filter);

    // The audit changes nothing, its rows lie in the slip in order, and the counted ones add up to
    // what the tally added when no entry can have left the 32-bit range.
    test::ScriptedPrompter auditPrompter;
    BetLedger audited = start;
    TallyAudit audit;
    showReports(auditPrompter, TallyEngine().run(slip, keywords, filter, audited, FixedZodiacYear, &audit));
    if (audited.entries() != board.entries() || auditPrompter.messages.size() != prompter.messages.size())
        fail("the audit changes the tally", slip, keywords, filter);
    std::int64_t sum = 0, reach = 0, startReach = 0;
    for (std::size_t i = 0; i < audit.rows.size(); ++i) {
        const AuditRow& row = audit.rows[i];
        if (row.begin >= row.end || row.end > slip.size() || row.firstLine > row.lastLine
            || (i > 0 && audit.rows[i - 1].begin > row.begin))
            fail("an audit row lies outside the slip or out of order", slip, keywords, filter);
        if (row.counted()) {
            sum += row.sum();
            reach += row.sum() < 0 ? -row.sum() : row.sum();
        }
    }
    std::int64_t before = 0, after = 0;
    for (int n = 1; n <= BetLedger::Size; ++n) {
        before += start.value(n);
        after += board.value(n);
        startReach = std::max<std::int64_t>(startReach, std::llabs(start.value(n)));
    }
    if (startReach + reach <= 2147483647 && sum != after - before)
        fail("the audit's sums differ from the change of the total", slip, keywords, filter);

    // The doubts only read the audit: each lies within the slip's lines, says why, and points at
    // a row of the audit or at none.
    const auto lines = static_cast<std::int32_t>(std::count(slip.begin(), slip.end(), '\n')) + 1;
    const std::vector<Doubt> doubts = findDoubts(audit, tableWords(FixedZodiacYear, keywords));
    for (const Doubt& doubt : doubts) {
        if (doubt.firstLine < 1 || doubt.firstLine > doubt.lastLine || doubt.lastLine > lines
            || (doubt.row != Doubt::NoRow && doubt.row >= audit.rows.size()) || doubt.reason.empty()
            || (doubt.kind == DoubtKind::UnknownWord) == doubt.word.empty())
            fail("a doubt lies outside the slip or says nothing", slip, keywords, filter);
        // A rewrite replaces some of the slip.
        if (doubt.rewrite && (doubt.rewrite->begin >= doubt.rewrite->end || doubt.rewrite->end > slip.size()))
            fail("a doubt's rewrite lies outside the slip", slip, keywords, filter);
    }
    // The rewritten slip is a slip like any other: it counts without fault.
    if (anyRewrite(doubts)) {
        BetLedger rewrittenBoard = start;
        (void)TallyEngine().run(rewrittenSlip(slip, doubts), keywords, filter, rewrittenBoard);
    }

    if (slip.size() > LiteralSlipLimit)
        return 0;

    test::ScriptedPrompter literalPrompter;
    BetLedger literalBoard = start;
    literal::tallyByPasses(slip, keywords, filter, literalBoard, literalPrompter);
    if (board.entries() != literalBoard.entries())
        fail("the board differs from the literal passes", slip, keywords, filter);
    if (prompter.messages.size() != literalPrompter.messages.size())
        fail("the messages differ from the literal passes", slip, keywords, filter);

    const Text padded = padSlip(slip);
    if (padded != literal::padByPasses(slip))
        fail("padding differs", slip, keywords, filter);
    if (filterBrackets(padded) != literal::filterByPasses(padded))
        fail("bracket filtering differs", slip, keywords, filter);
    if (normaliseKeywords(padded, keywords) != literal::normaliseByPasses(padded, keywords))
        fail("keyword normalising differs", slip, keywords, filter);
    if (markAmounts(padded) != literal::markByPasses(padded))
        fail("amount marking differs", slip, keywords, filter);
    if (expandCategories(padded) != literal::expandByPasses(padded))
        fail("category expansion differs", slip, keywords, filter);

    const CategoryTable taughtTable(FixedZodiacYear, taughtWords());
    if (expandCategories(padded, taughtTable)
        != literal::expandByPasses(padded, FixedZodiacYear, taughtWords()))
        fail("category expansion with taught words differs", slip, keywords, filter);
    test::ScriptedPrompter taughtPrompter, taughtLiteralPrompter;
    BetLedger taughtBoard = start, taughtLiteralBoard = start;
    showReports(taughtPrompter,
        TallyEngine().run(slip, keywords, filter, taughtBoard, FixedZodiacYear, taughtWords()));
    literal::tallyByPasses(
        slip, keywords, filter, taughtLiteralBoard, taughtLiteralPrompter, FixedZodiacYear, taughtWords());
    if (taughtBoard.entries() != taughtLiteralBoard.entries()
        || taughtPrompter.messages.size() != taughtLiteralPrompter.messages.size())
        fail("the tally with taught words differs from the literal passes", slip, keywords, filter);
    return 0;
}
