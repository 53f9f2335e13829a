/*
 * Names the row kinds and condenses an audit into one line of totals: summarise walks the rows
 * once, and summaryText only formats the figures it is given.
 */
#include "tally/audit/tally_audit.h"

#include "text/gbk.h"

namespace lorvane {

const Text& auditKindName(AuditKind kind)
{
    // The kind's numeric value is the index, so reordering or adding AuditKind values needs the
    // same change here.
    static const Text names[]
        = {gbkText("对"), gbkText("各"), gbkText("无号"), gbkText("错"), gbkText("括号"), gbkText("忽略")};
    return names[static_cast<int>(kind)];
}

AuditSummary summarise(const TallyAudit& audit)
{
    AuditSummary summary;
    for (const AuditRow& row : audit.rows) {
        switch (row.kind) {
        case AuditKind::Pair:
        case AuditKind::Each:
            summary.bets += row.count;
            // A row with amount 50 and count 3 adds 3 to bets and 150 to sum.
            summary.sum += row.sum();
            break;
        case AuditKind::BadAmount:
            ++summary.bad;
            break;
        case AuditKind::NoNumber:
        case AuditKind::Ignored:
            ++summary.uncounted;
            break;
        case AuditKind::Bracket:
            break;
        }
    }
    return summary;
}

Text summaryText(const AuditSummary& summary)
{
    return gbkText("共 ") + integerToText(summary.bets) + gbkText(" 注，合计 ") + integerToText(summary.sum)
        + gbkText("；错 ") + integerToText(static_cast<std::int64_t>(summary.bad)) + gbkText(" 处；未计入 ")
        + integerToText(static_cast<std::int64_t>(summary.uncounted)) + gbkText(" 处");
}

} // namespace lorvane
