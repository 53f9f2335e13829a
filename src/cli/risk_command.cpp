#include "cli/risk_command.h"

#include "cli/cli_support.h"
#include "cli/tally_command.h"
#include "risk/risk_desk.h"
#include "text/gbk.h"

#include <optional>

namespace lorvane {

namespace {

int usageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "lorvane risk: %s\n\n%s", message.c_str(), usageText());
    return 2;
}

// One tab-separated line per number, then the labels and the totals row, as page 2 shows them.
std::string tableText(const RiskDesk& desk)
{
    const RiskGrid& grid = desk.grid();
    std::string text;
    for (int number = 1; number <= BetLedger::Size; ++number) {
        Text line = twoDigit(number);
        for (RiskGrid::Field f : {RiskGrid::Amount, RiskGrid::Risk, RiskGrid::Keep, RiskGrid::ReportUp})
            line.append("\t").append(grid.field(number, f));
        text += gbkToUtf8(line) + "\n";
    }
    for (std::size_t i = 0; i < desk.labels().size(); ++i)
        text += gbkToUtf8(riskLabelCaptions()[i] + desk.labels()[i]) + "\n";
    text += "吃码合计：" + gbkToUtf8(grid.cell(RiskGrid::TotalsRow, RiskGrid::KeepTotalColumn)) + "\n";
    text += "上报合计：" + gbkToUtf8(grid.cell(RiskGrid::TotalsRow, RiskGrid::ReportTotalColumn)) + "\n";
    return text;
}

} // namespace

int runRiskCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err)
{
    std::optional<std::string> odds;
    std::optional<std::string> rebate;
    std::optional<std::string> keep;
    std::string boardPath;
    bool reportUp = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            return cli::writeResult(out, err, "risk", usageText());
        }
        if (arg == "--report-up") {
            reportUp = true;
            continue;
        }
        const std::optional<cli::LongOption> option = cli::longOption(arg);
        if (!option)
            return usageError(err, "unexpected argument '" + arg + "'");
        const std::string& name = option->name;
        if (name != "--odds" && name != "--rebate" && name != "--keep" && name != "--board")
            return usageError(err, "unknown option '" + name + "'");
        const std::optional<std::string> given = cli::optionValue(*option, args, i);
        if (!given)
            return usageError(err, "option '" + name + "' needs a value");
        const std::string& value = *given;
        if (name == "--odds")
            odds = value;
        else if (name == "--rebate")
            rebate = value;
        else if (name == "--keep")
            keep = value;
        else
            boardPath = value;
    }
    if (!odds)
        return usageError(err, "--odds is required");
    if (!rebate)
        return usageError(err, "--rebate is required");

    const std::optional<std::string> content = cli::readInput(boardPath, in, err, "risk", "board");
    if (!content)
        return 1;
    // The total line of a printed board is not an entry; the total is summed afresh.
    const BetLedger ledger = cli::parseBoard(*content);

    cli::StreamPrompter prompter(err);
    const RiskParameters parameters{utf8ToGbk(*odds), utf8ToGbk(*rebate)};
    // The window only ever assesses at odds and a rebate that passed saving; so does the tool.
    for (const Status& checked : {checkRiskOdds(parameters.odds), checkRiskRebate(parameters.rebate)}) {
        if (!checked) {
            showReports(prompter, checked.reports());
            return 1;
        }
    }
    RiskDesk desk;
    if (const Status assessed = desk.assessRisk(ledger, parameters); !assessed) {
        showReports(prompter, assessed.reports());
        return 1;
    }
    if (keep) {
        if (const Status kept = desk.applyCustomKeep(utf8ToGbk(*keep)); !kept) {
            showReports(prompter, kept.reports());
            return 1;
        }
    }
    return cli::writeResult(
        out, err, "risk", reportUp ? gbkToUtf8(reportUpList(desk.grid())) : tableText(desk));
}

} // namespace lorvane
