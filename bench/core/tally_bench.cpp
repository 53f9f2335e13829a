#include "support/accumulate.h"
#include "support/preprocess_slip.h"
#include "support/slip_generator.h"
#include "tally/audit/doubts.h"
#include "tally/audit/shape_doubts.h"
#include "tally/bet_counter.h"
#include "tally/category_table.h"
#include "tally/tally_engine.h"
#include "tally/taught_words.h"

#include <benchmark/benchmark.h>

namespace lorvane {
namespace {

const Text& keywordText()
{
    static const Text text = gbkText("号.数.码.买.下.压");
    return text;
}

Text slipFor(const benchmark::State& state)
{
    return bench::realisticSlip(static_cast<std::size_t>(state.range(0)));
}

// The text the pair and each passes work on: pre-processed and categories expanded.
Text expandedTextFor(const benchmark::State& state)
{
    return expandCategories(preprocessSlip(slipFor(state), keywordText(), true));
}

void countBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

// The whole engine on one slip: pre-processing, categories, pair pass, each pass; with the audit,
// which may cost at most as much again.
void runTallies(benchmark::State& state, const Text& slip, bool audited)
{
    TallyEngine engine;
    for (auto _ : state) {
        BetLedger ledger;
        TallyAudit audit;
        benchmark::DoNotOptimize(engine.run(slip, keywordText(), true, ledger, FixedZodiacYear, audited ? &audit : nullptr));
        benchmark::DoNotOptimize(ledger);
        benchmark::DoNotOptimize(audit);
    }
    countBytes(state, slip.size());
}

void BM_Tally(benchmark::State& state, bool audited)
{
    runTallies(state, slipFor(state), audited);
}
BENCHMARK_CAPTURE(BM_Tally, plain, false)
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tally, audit, true)
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// The audited tally with the doubt pass after it, as the window asks for it: at most a fifth more
// than BM_Tally/audit.
void BM_TallyDoubts(benchmark::State& state)
{
    const Text slip = slipFor(state);
    TallyEngine engine;
    const DoubtWords words = tableWords(FixedZodiacYear, keywordText());
    for (auto _ : state) {
        BetLedger ledger;
        TallyAudit audit;
        benchmark::DoNotOptimize(engine.run(slip, keywordText(), true, ledger, FixedZodiacYear, &audit));
        benchmark::DoNotOptimize(findDoubts(audit, words));
        benchmark::DoNotOptimize(ledger);
    }
    countBytes(state, slip.size());
}
BENCHMARK(BM_TallyDoubts)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Repeats a block of lines up to about `bytes`.
Text repeatedLines(const char* utf8Lines, std::size_t bytes)
{
    const Text lines = gbkText(utf8Lines);
    Text slip;
    while (slip.size() < bytes)
        slip += lines;
    return slip;
}

// The doubt pass alone, on the realistic slip (no doubts) and on one where every bet has one: a
// name with a category word above it, an amount in words, a word the table does not know, a wrong
// total. Time must grow in proportion to the slip.
//
// The pass over the shapes of the bets alone (every run of digits, words and amount marks asked
// whether a counted bet took it): on the realistic slip, which raises nothing, and on one made only
// of lines written in shapes the rules do not read. Time must grow in proportion to the slip, and
// on the realistic slip stay under a fifth of BM_Tally/audit.
enum class DoubtPass { All, Shapes };

void BM_FindDoubts(benchmark::State& state, DoubtPass pass, bool doubtful)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    const char* const doubtfulLines = pass == DoubtPass::All
        ? "陈小姐：老板\r\n蛇各号100\r\n01各五十\r\n02各5，家禽各20\r\n01＝58\r\n合计5\r\n"
        : "18 = 50 鼠各10\r\n5 15 25各10\r\n01-05各10\r\n010203各10\r\n07号50\r\n红单双各10\r\n蛇 10元\r\n"
          "马各\r\n各10：01 02 03\r\n鼠各10，牛各10，总共150\r\n";
    const Text slip = doubtful ? repeatedLines(doubtfulLines, bytes) : bench::realisticSlip(bytes);
    BetLedger ledger;
    TallyAudit audit;
    benchmark::DoNotOptimize(TallyEngine().run(slip, keywordText(), true, ledger, FixedZodiacYear, &audit));
    const DoubtWords words = tableWords(FixedZodiacYear, keywordText());
    std::size_t found = 0;
    for (auto _ : state) {
        if (pass == DoubtPass::All) {
            const std::vector<Doubt> doubts = findDoubts(audit, words);
            found = doubts.size();
            benchmark::DoNotOptimize(doubts.data());
        } else {
            std::vector<PlacedDoubt> doubts;
            findShapeDoubts(audit, words, doubts);
            found = doubts.size();
            benchmark::DoNotOptimize(doubts.data());
        }
    }
    state.counters["doubts"] = static_cast<double>(found);
    countBytes(state, slip.size());
}
BENCHMARK_CAPTURE(BM_FindDoubts, realistic, DoubtPass::All, false)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindDoubts, doubtful, DoubtPass::All, true)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindDoubts, shapes_realistic, DoubtPass::Shapes, false)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindDoubts, shapes_doubtful, DoubtPass::Shapes, true)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMicrosecond);

// With another lunar year's signs: the year's table is looked up, never rebuilt, so this should
// cost what BM_Tally/plain costs.
void BM_TallyZodiacYear(benchmark::State& state)
{
    const Text slip = slipFor(state);
    TallyEngine engine;
    for (auto _ : state) {
        BetLedger ledger;
        benchmark::DoNotOptimize(engine.run(slip, keywordText(), true, ledger, 2026));
        benchmark::DoNotOptimize(ledger);
    }
    countBytes(state, slip.size());
}
BENCHMARK(BM_TallyZodiacYear)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

// A short slip, where a per-tally cost of the year would show most.
void BM_ShortSlipPerYear(benchmark::State& state)
{
    const Text slip = gbkText("马各10 金各1，01=5");
    TallyEngine engine;
    const int year = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BetLedger ledger;
        benchmark::DoNotOptimize(engine.run(slip, keywordText(), true, ledger, year));
        benchmark::DoNotOptimize(ledger);
    }
}
BENCHMARK(BM_ShortSlipPerYear)->Arg(2024)->Arg(2026)->Unit(benchmark::kMicrosecond);

// With the common taught words: the table with them is built for each tally, so a short slip shows
// that cost and a long one the scan over a few more words; both should stay near BM_Tally/plain.
void BM_TallyTaughtWords(benchmark::State& state)
{
    const Text slip = state.range(0) == 0 ? gbkText("家禽各20 野兽各5，01=5") : slipFor(state);
    TallyEngine engine;
    for (auto _ : state) {
        BetLedger ledger;
        benchmark::DoNotOptimize(engine.run(slip, keywordText(), true, ledger, 2026, commonTaughtWords()));
        benchmark::DoNotOptimize(ledger);
    }
    countBytes(state, slip.size());
}
BENCHMARK(BM_TallyTaughtWords)->Arg(0)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes scanned by one plain find pass per category word.
void BM_Floor88Finds(benchmark::State& state)
{
    const Text slip = slipFor(state);
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const CategoryRow& row : categoryTable())
            for (std::size_t pos = slip.view().find(row.word); pos != std::string::npos;
                 pos = slip.view().find(row.word, pos + 1))
                ++hits;
        benchmark::DoNotOptimize(hits);
    }
    countBytes(state, slip.size());
}
BENCHMARK(BM_Floor88Finds)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The stages on their own, to see where the time goes.
void BM_Preprocess(benchmark::State& state)
{
    const Text slip = slipFor(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(preprocessSlip(slip, keywordText(), true));
    countBytes(state, slip.size());
}
BENCHMARK(BM_Preprocess)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

void BM_ExpandCategories(benchmark::State& state)
{
    const Text working = preprocessSlip(slipFor(state), keywordText(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(expandCategories(working));
    countBytes(state, working.size());
}
BENCHMARK(BM_ExpandCategories)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

void BM_CountBets(benchmark::State& state)
{
    const Text working = expandedTextFor(state);
    for (auto _ : state) {
        BetCounter counter(BetCounter::PairBets::Counted);
        counter.feed(working);
        counter.finish();
        benchmark::DoNotOptimize(counter.badSegments());
    }
    countBytes(state, working.size());
}
BENCHMARK(BM_CountBets)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

void BM_EachBets(benchmark::State& state)
{
    const Text working = expandedTextFor(state);
    for (auto _ : state) {
        BetLedger ledger;
        benchmark::DoNotOptimize(addEachBets(working, ledger));
        benchmark::DoNotOptimize(ledger);
    }
    countBytes(state, working.size());
}
BENCHMARK(BM_EachBets)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

// The slip shapes that once took time or memory out of proportion to their size. Time must grow
// in proportion: the 4 MB run at most 4.5 times the 1 MB run. With the audit, at most twice the
// time without it.
void BM_TallyShape(benchmark::State& state, bench::SlipShape shape, bool audited)
{
    runTallies(state, bench::shapedSlip(shape, static_cast<std::size_t>(state.range(0))), audited);
}

// Bracket filtering alone on the remark shapes.
void BM_FilterBracketsShape(benchmark::State& state, bench::SlipShape shape)
{
    const Text slip = padSlip(bench::shapedSlip(shape, static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(filterBrackets(slip));
    countBytes(state, slip.size());
}

const bool registered = [] {
    for (bench::SlipShape shape : bench::AllSlipShapes) {
        const std::string name = bench::slipShapeName(shape);
        for (bool audited : {false, true})
            benchmark::RegisterBenchmark(
                ((audited ? "BM_TallyAuditShape/" : "BM_TallyShape/") + name).c_str(), BM_TallyShape, shape,
                audited)
                ->Arg(64 << 10)
                ->Arg(1 << 20)
                ->Arg(4 << 20)
                ->Unit(benchmark::kMillisecond);
    }
    for (bench::SlipShape shape : {bench::SlipShape::RepeatedRemarks, bench::SlipShape::RemarksTwice})
        benchmark::RegisterBenchmark(
            ("BM_FilterBracketsShape/" + std::string(bench::slipShapeName(shape))).c_str(),
            BM_FilterBracketsShape, shape)
            ->Arg(64 << 10)
            ->Arg(1 << 20)
            ->Arg(4 << 20)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
} // namespace lorvane

BENCHMARK_MAIN();
