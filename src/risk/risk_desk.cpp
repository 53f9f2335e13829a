#include "risk/risk_desk.h"

#include "risk/risk_notices.h"
#include "text/typed_number.h"

#include <cmath>

namespace lorvane {

namespace {

// The assessment reads the saved texts back by their whole part in 32 bits: from here on a saved
// value would come back as some other number.
constexpr double BeyondWholeParts = 2147483648.0;

} // namespace

Status checkRiskOdds(std::string_view oddsText)
{
    const std::optional<double> odds = readDecimalNumber(oddsText);
    if (!odds)
        return Report(notices::OddsNotANumber, {Text(oddsText)});
    // Odds such as 0.5 are above 0 but count as 0 in the assessment, which divides by them.
    if (!(*odds > 1e-7) || std::trunc(*odds) == 0 || *odds >= BeyondWholeParts)
        return notices::BadOdds;
    return Done{};
}

Status checkRiskRebate(std::string_view rebateText)
{
    const std::optional<double> rebate = readDecimalNumber(rebateText);
    if (!rebate)
        return Report(notices::RebateNotANumber, {Text(rebateText)});
    // A rebate above 100 is the bookmaker's own affair and only makes the average negative.
    if (*rebate < -1e-7 || *rebate >= BeyondWholeParts)
        return notices::BadRebate;
    return Done{};
}

Status saveRiskParameters(
    SettingsStore& store, RiskParameters& working, std::string_view oddsText, std::string_view rebateText)
{
    if (Status checked = checkRiskOdds(oddsText); !checked)
        return checked;
    // A rebate that is no number at all is a slip of typing, and nothing is saved until it is
    // mended; a rebate out of range has always left the odds saved before it.
    if (!readDecimalNumber(rebateText))
        return Report(notices::RebateNotANumber, {Text(rebateText)});
    // What is in use must be what is stored, so a failed write changes nothing in use either.
    if (!store.writeRiskOdds(oddsText))
        return notices::RiskParametersNotSaved;
    working.odds = Text(oddsText);

    if (Status checked = checkRiskRebate(rebateText); !checked)
        return checked;
    if (!store.writeRiskRebate(rebateText))
        return notices::RiskParametersNotSaved;
    working.rebate = Text(rebateText);
    Status saved = Done{};
    saved.report(notices::RiskParametersSaved);
    return saved;
}

Status RiskDesk::assessRisk(const BetLedger& ledger, const RiskParameters& parameters)
{
    const Outcome<RiskTable> assessed = lorvane::assessRisk(ledger, parameters);
    if (!assessed)
        return Status::failed(assessed.reports());
    const RiskTable& table = *assessed;
    m_grid = riskGrid(table);
    m_labels = riskLabels(table.summary);
    m_largestAmount = table.largestAmount;
    m_assessedTotal = table.summary.total;
    m_assessedWith = parameters;
    const std::int32_t average = table.summary.average;
    m_keepLine = RiskKeepLine{average, riskOfAmount(m_assessedTotal, average, m_assessedWith)};
    for (const RiskRow& row : table.rows)
        m_risks[static_cast<std::size_t>(row.number - 1)] = row.risk;
    return Done{};
}

Status RiskDesk::applyCustomKeep(std::string_view keepText)
{
    if (Status kept = lorvane::applyCustomKeep(m_grid, keepText, m_largestAmount); !kept)
        return kept;
    // Accepted only after an assessment (the bound is 0 before), so the snapshot is there; an
    // accepted keep text is a whole number, which toInteger reads to the value accepted.
    const std::int32_t keep = toInteger(keepText);
    m_keepLine = RiskKeepLine{keep, riskOfAmount(m_assessedTotal, keep, m_assessedWith)};
    return Done{};
}

Text RiskDesk::reportUpText(const LocalTime& now) const
{
    return lorvane::reportUpText(m_grid, now);
}

} // namespace lorvane
