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

Report saveRiskParameters(
    SettingsStore& store, RiskParameters& working, std::string_view oddsText, std::string_view rebateText)
{
    if (const Status checked = checkRiskOdds(oddsText); !checked)
        return checked.reports().front();
    // A rebate that is no number at all is a slip of typing, and nothing is saved until it is
    // mended; a rebate out of range has always left the odds saved before it.
    if (!readDecimalNumber(rebateText))
        return Report(notices::RebateNotANumber, {Text(rebateText)});
    // What is in use must be what is stored, so a failed write changes nothing in use either.
    if (!store.writeRiskOdds(oddsText))
        return {notices::RiskParametersNotSaved, {}};
    working.odds = Text(oddsText);

    if (const Status checked = checkRiskRebate(rebateText); !checked)
        return checked.reports().front();
    if (!store.writeRiskRebate(rebateText))
        return {notices::RiskParametersNotSaved, {}};
    working.rebate = Text(rebateText);
    return {notices::RiskParametersSaved, {}};
}

Status RiskDesk::assessRisk(const BetLedger& ledger, const RiskParameters& parameters)
{
    RiskAssessment assessment = lorvane::assessRisk(ledger, parameters);
    if (assessment.refusal)
        return *assessment.refusal;
    m_grid = riskGrid(assessment.table);
    m_labels = riskLabels(assessment.table.summary);
    m_largestAmount = assessment.table.largestAmount;
    m_assessedTotal = assessment.table.summary.total;
    m_assessedWith = parameters;
    const std::int32_t average = assessment.table.summary.average;
    m_keepLine = RiskKeepLine{average, riskOfAmount(m_assessedTotal, average, m_assessedWith)};
    for (const RiskRow& row : assessment.table.rows)
        m_risks[static_cast<std::size_t>(row.number - 1)] = row.risk;
    return Done{};
}

Status RiskDesk::applyCustomKeep(std::string_view keepText)
{
    if (std::optional<Report> refusal = lorvane::applyCustomKeep(m_grid, keepText, m_largestAmount))
        return std::move(*refusal);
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
