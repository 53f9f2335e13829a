// The draw cycle from a script: what the 账目 window does, printed as it shows it.

#include "cli/draw_command.h"

#include "cli/book_messages.h"
#include "cli/cli_support.h"
#include "cli/tally_command.h"
#include "customers/customer_name.h"
#include "customers/draw_book.h"
#include "customers/draw_notices.h"
#include "customers/open_book.h"
#include "customers/settlement.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <algorithm>
#include <array>
#include <optional>

namespace lorvane {

namespace {

constexpr std::array<std::string_view, 6> Actions{"close", "pay", "statement", "balances", "draws", "undo-close"};
// The options that take a value, each action's and the book's.
constexpr std::array<std::string_view, 10> Valued{
    "--db", "--number", "--odds", "--customer", "--to", "--from", "--draw", "--rebate", "--amount", "--undo"};

using cli::bookFailure;
using cli::bookReportedFailure;
using cli::bookUsageError;


struct DrawArguments {
    std::string database = "TolmUser.db";
    std::string action;
    std::optional<std::string> number;
    std::optional<std::string> odds;
    std::optional<std::string> customer;
    std::optional<std::string> draw;
    std::optional<std::string> rebate;
    std::optional<std::string> amount;
    bool csv = false;
};

std::string lf(const Text& gbk)
{
    return gbkToUtf8(replaceAll(gbk, "\r\n", "\n"));
}

// The draw a statement is for: the one named, or the last.
Outcome<DrawRecord> drawFor(BookStore& store, const std::optional<std::string>& name)
{
    Outcome<std::vector<DrawSummary>> history = store.drawHistory();
    if (!history)
        return Outcome<DrawRecord>::failed(history.reports());
    if (history->empty())
        return notices::NoDraws;
    if (!name)
        return history->back().draw;
    const Text wanted = utf8ToGbk(*name);
    for (const DrawSummary& summary : *history) {
        if (summary.draw.name == wanted)
            return summary.draw;
    }
    return Report(notices::NoSuchDraw, {wanted});
}

int closeDraw(BookStore& store, const DrawArguments& args, std::FILE* out, std::FILE* err)
{
    Reports refusals;
    const Outcome<std::int32_t> number = readWinningNumber(utf8ToGbk(*args.number));
    const Outcome<std::int32_t> odds = readSettlementOdds(utf8ToGbk(*args.odds));
    for (const Outcome<std::int32_t>* read : {&number, &odds})
        refusals.insert(refusals.end(), read->reports().begin(), read->reports().end());
    std::optional<std::int64_t> rate;
    if (args.rebate) {
        rate = readRebateRate(utf8ToGbk(*args.rebate));
        if (!rate)
            refusals.push_back(Report(notices::BadRebateRate, {utf8ToGbk(*args.rebate)}));
    }
    if (!refusals.empty())
        return bookReportedFailure(err, refusals);
    // Without --rebate each customer's own rate; one who has none gets none.
    const Outcome<DrawRecord> closed
        = store.closeDraw(DrawRequest{utf8ToGbk(*args.draw), *number, *odds, SystemClock().now(), rate, 0});
    if (!closed)
        return bookReportedFailure(err, closed.reports());
    const Outcome<std::vector<DrawLine>> lines = store.drawLines(closed->id, std::nullopt);
    if (!lines)
        return bookReportedFailure(err, lines.reports());
    return cli::writeResult(out, err, "book", drawLinesText(*closed, *lines));
}

int undoClose(BookStore& store, const DrawArguments& args, std::FILE* out, std::FILE* err)
{
    const Outcome<DrawRecord> undone = store.undoClose(utf8ToGbk(*args.draw), SystemClock().now());
    if (!undone)
        return bookReportedFailure(err, undone.reports());
    return cli::writeResult(out, err, "book", "撤销结账 " + gbkToUtf8(undone->name) + "\n");
}

int printBalances(BookStore& store, std::FILE* out, std::FILE* err, const std::optional<Text>& only = std::nullopt)
{
    const Outcome<std::vector<Balance>> balances = store.balances();
    if (!balances)
        return bookReportedFailure(err, balances.reports());
    std::string text;
    for (const Balance& balance : *balances) {
        if (!only || balance.customer == *only)
            text += gbkToUtf8(balance.customer) + "\t" + centsText(balance.balance).bytes() + "\n";
    }
    return cli::writeResult(out, err, "book", text);
}

int pay(BookStore& store, const DrawArguments& args, std::FILE* out, std::FILE* err)
{
    const std::optional<Cents> amount = readCents(utf8ToGbk(*args.amount));
    if (!amount || *amount == 0)
        return bookReportedFailure(err, {Report(notices::BadPaymentAmount, {utf8ToGbk(*args.amount)})});
    const Text name = utf8ToGbk(*args.customer);
    const Outcome<Payment> paid = store.recordPayment(name, *amount, SystemClock().now());
    if (!paid)
        return bookReportedFailure(err, paid.reports());
    return printBalances(store, out, err, name);
}

int printStatements(BookStore& store, const DrawArguments& args, std::FILE* out, std::FILE* err)
{
    const Outcome<DrawRecord> draw = drawFor(store, args.draw);
    if (!draw)
        return bookReportedFailure(err, draw.reports());
    std::optional<Text> customer;
    if (args.customer)
        customer = utf8ToGbk(*args.customer);
    const Outcome<std::vector<DrawLine>> lines = store.drawLines(draw->id, customer);
    if (!lines)
        return bookReportedFailure(err, lines.reports());
    if (customer && lines->empty())
        return bookReportedFailure(err, {Report(notices::NoDrawLine, {*customer, draw->name})});
    const LocalTime now = SystemClock().now();
    std::string text;
    for (const DrawLine& line : *lines)
        text += lf(statementText(*draw, line, now)) + (customer ? "" : "\n");
    return cli::writeResult(out, err, "book", text);
}

int printDraws(BookStore& store, const DrawArguments& args, std::FILE* out, std::FILE* err)
{
    const Outcome<std::vector<DrawSummary>> history = store.drawHistory();
    if (!history)
        return bookReportedFailure(err, history.reports());
    return cli::writeResult(out, err, "book", drawListText(*history, args.csv));
}

} // namespace

bool isDrawAction(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (const std::optional<cli::LongOption> option = cli::longOption(args[i])) {
            if (!option->value && std::find(Valued.begin(), Valued.end(), option->name) != Valued.end())
                ++i;
            continue;
        }
        return std::find(Actions.begin(), Actions.end(), args[i]) != Actions.end();
    }
    return false;
}

int runDrawCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    DrawArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const std::optional<cli::LongOption> option = cli::longOption(arg)) {
            const std::string& name = option->name;
            if (name == "--csv") {
                parsed.csv = true;
                continue;
            }
            std::optional<std::string>* target = nullptr;
            if (name == "--number")
                target = &parsed.number;
            else if (name == "--odds")
                target = &parsed.odds;
            else if (name == "--customer")
                target = &parsed.customer;
            else if (name == "--draw")
                target = &parsed.draw;
            else if (name == "--rebate")
                target = &parsed.rebate;
            else if (name == "--amount")
                target = &parsed.amount;
            else if (name != "--db")
                return bookUsageError(err, "unknown option '" + name + "'");
            const std::optional<std::string> value = cli::optionValue(*option, args, i);
            if (!value)
                return bookUsageError(err, "option '" + name + "' needs a value");
            if (target)
                *target = *value;
            else
                parsed.database = *value;
            continue;
        }
        if (!parsed.action.empty())
            return bookUsageError(err, "more than one action given ('" + parsed.action + "' and '" + arg + "')");
        parsed.action = arg;
    }
    const std::string& action = parsed.action;
    const bool closing = action == "close";
    if (closing && (!parsed.number || !parsed.odds || !parsed.draw))
        return bookUsageError(err, "close needs --number, --odds and --draw");
    if (!closing && (parsed.number || parsed.odds || parsed.rebate))
        return bookUsageError(err, "--number, --odds and --rebate belong to close");
    if (action == "pay" && (!parsed.customer || !parsed.amount))
        return bookUsageError(err, "pay needs --customer and --amount");
    if (action != "pay" && parsed.amount)
        return bookUsageError(err, "--amount belongs to pay");
    if (action == "undo-close" && !parsed.draw)
        return bookUsageError(err, "undo-close needs --draw");
    if (parsed.draw && !closing && action != "undo-close" && action != "statement")
        return bookUsageError(err, "--draw belongs to close, statement and undo-close");
    if (parsed.customer && action != "pay" && action != "statement")
        return bookUsageError(err, "--customer belongs to pay and statement");
    if (parsed.csv && action != "draws")
        return bookUsageError(err, "--csv belongs to draws");
    if (parsed.database.empty())
        return bookUsageError(err, "--db needs a file name");
    for (const std::optional<std::string>* name : {&parsed.customer, &parsed.draw}) {
        if (*name) {
            if (const std::string refusal = nameRefusalText(**name); !refusal.empty())
                return bookFailure(err, refusal);
        }
    }

    if (!isServerUri(parsed.database) && fileState(parsed.database) == FileState::Missing)
        return bookFailure(err, "no customer book at '" + parsed.database + "'");
    const bool writes = closing || action == "pay" || action == "undo-close";
    Outcome<std::unique_ptr<BookStore>> opened
        = openBookAt(parsed.database, writes ? BookAccess::ReadWrite : BookAccess::ReadOnly);
    if (!opened)
        return bookReportedFailure(err, opened.reports());
    BookStore& store = **opened;

    if (closing)
        return closeDraw(store, parsed, out, err);
    if (action == "undo-close")
        return undoClose(store, parsed, out, err);
    if (action == "pay")
        return pay(store, parsed, out, err);
    if (action == "statement")
        return printStatements(store, parsed, out, err);
    if (action == "balances")
        return printBalances(store, out, err);
    return printDraws(store, parsed, out, err);
}

} // namespace lorvane
