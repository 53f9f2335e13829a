#pragma once

// Page 2 without its widgets: the last assessment. Every button of the page is one call here, with
// the odds and rebate in force where it needs them; the page then copies grid() and labels() into
// its widgets and shows the reports it is handed.

#include "interaction/outcome.h"
#include "risk/risk_grid.h"
#include "settings/settings_store.h"

#include <array>
#include <optional>
#include <string_view>

namespace lorvane {

// The checks of saving, on their own: done, or the notice that refuses the text. Each text must be
// a number as typed (a decimal part allowed, no unit, no exponent), then within its range.
Status checkRiskOdds(std::string_view oddsText);
Status checkRiskRebate(std::string_view rebateText);

// 保存赔率回水: checks the odds and rebate as typed and stores each that passes, as typed, in the
// settings file and in `working`, the values in force. It does not re-assess: the grid keeps the
// figures of the last assessment. The odds must be above 0 with a whole part that is not 0 (the average
// divides by it); the rebate must not be below 0; neither may have a whole part beyond 32 bits. Odds that
// passed stay saved when the rebate is out of range, but not when it is no number at all.
// Saved or not, it hands back the one notice to show: RiskParametersSaved when both were stored.
Status saveRiskParameters(
    SettingsStore& store, RiskParameters& working, std::string_view oddsText, std::string_view rebateText);

// The keep amount in force and the risk of a number that carries exactly that much: a number whose
// risk lies below it passes part of its amount up.
struct RiskKeepLine {
    std::int32_t keep = 0;
    std::int32_t risk = 0;
    bool operator==(const RiskKeepLine&) const = default;
};

class RiskDesk {
public:
    // 风险评估: assesses the board at the odds and rebate in force (as saved). On refusal nothing
    // changes.
    Status assessRisk(const BetLedger& ledger, const RiskParameters& parameters);
    // 自定义吃码: re-splits the grid at the keep amount as typed. On refusal nothing changes.
    Status applyCustomKeep(std::string_view keepText);
    // 复制上报数据: the text for the clipboard, whatever the grid shows now.
    Text reportUpText(const LocalTime& now) const;

    // Empty until the first assessment.
    const RiskGrid& grid() const { return m_grid; }
    const RiskLabels& labels() const { return m_labels; }
    // The upper bound of a custom keep amount: 0 until the first assessment.
    std::int32_t largestAmount() const { return m_largestAmount; }
    // At the average after an assessment, at the custom amount after a custom keep; reckoned with
    // the total and parameters of the last assessment, as the grid's risks are. Empty until the
    // first assessment.
    const std::optional<RiskKeepLine>& keepLine() const { return m_keepLine; }
    // Every number's risk at the last assessment, 01 first: what the grid's risk column shows, as
    // numbers. Zeros until the first assessment.
    const std::array<std::int32_t, BetLedger::Size>& risks() const { return m_risks; }

private:
    RiskGrid m_grid;
    RiskLabels m_labels;
    std::int32_t m_largestAmount = 0;
    // What the last assessment was made with: saving new parameters does not change its figures.
    std::int32_t m_assessedTotal = 0;
    RiskParameters m_assessedWith;
    std::optional<RiskKeepLine> m_keepLine;
    std::array<std::int32_t, BetLedger::Size> m_risks{};
};

} // namespace lorvane
