#include "risk/risk_desk.h"

#include <benchmark/benchmark.h>

namespace lorvane {
namespace {

// A busy evening: every number carries a bet, a few of them far above the average.
BetLedger fullBoard()
{
    BetLedger ledger;
    for (int n = 1; n <= BetLedger::Size; ++n)
        ledger.setEntry(n, integerToText(n % 7 == 0 ? 5000 + 37 * n : 100 + 13 * n));
    return ledger;
}

const RiskParameters parameters{"40", "10"};

// The figures alone.
void BM_AssessRisk(benchmark::State& state)
{
    const BetLedger ledger = fullBoard();
    for (auto _ : state) {
        Outcome<RiskTable> assessment = assessRisk(ledger, parameters);
        benchmark::DoNotOptimize(assessment);
    }
}
BENCHMARK(BM_AssessRisk);

// What the 风险评估 button costs before the widgets: figures, grid texts and labels.
void BM_RiskDeskAssess(benchmark::State& state)
{
    const BetLedger ledger = fullBoard();
    RiskDesk desk;
    for (auto _ : state) {
        benchmark::DoNotOptimize(desk.assessRisk(ledger, parameters));
        benchmark::DoNotOptimize(desk.grid());
    }
}
BENCHMARK(BM_RiskDeskAssess);

void BM_ApplyCustomKeep(benchmark::State& state)
{
    RiskDesk desk;
    (void)desk.assessRisk(fullBoard(), parameters);
    for (auto _ : state)
        benchmark::DoNotOptimize(desk.applyCustomKeep("300"));
}
BENCHMARK(BM_ApplyCustomKeep);

void BM_ReportUpText(benchmark::State& state)
{
    RiskDesk desk;
    (void)desk.assessRisk(fullBoard(), parameters);
    const LocalTime time{2024, 2, 10, 9, 5, 3};
    for (auto _ : state) {
        Text text = desk.reportUpText(time);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ReportUpText);

} // namespace
} // namespace lorvane
