/*
 * Puts notices and reports before the user through the caller's prompter, their texts turned into
 * GBK on the way.
 */
#include "interaction/prompter.h"

namespace lorvane {

MessageAnswer showNotice(Prompter& prompter, const Notice& notice, MessageButtons buttons)
{
    return prompter.message(notice.icon, noticeTitle(notice), noticeText(notice), buttons);
}

MessageAnswer showReport(Prompter& prompter, const Report& report, MessageButtons buttons)
{
    return prompter.message(report.icon(), report.title(), report.text(), buttons);
}

void showReports(Prompter& prompter, const Reports& reports)
{
    // Each box offers only OK, so its answer is dropped.
    for (const Report& report : reports)
        showReport(prompter, report);
}

} // namespace lorvane
