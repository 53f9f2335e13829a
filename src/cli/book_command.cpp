#include "cli/book_command.h"

#include "cli/book_messages.h"
#include "cli/cli_support.h"
#include "cli/draw_command.h"
#include "cli/tally_command.h"
#include "customers/customer_name.h"
#include "customers/customer_notices.h"
#include "customers/file_book.h"
#include "customers/journal.h"
#include "customers/open_book.h"
#include "customers/server_book.h"
#include "customers/settlement.h"
#include "customers/stored_change.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <optional>

namespace lorvane {

namespace {

using cli::bookFailure;
using cli::bookReportedFailure;
using cli::bookUsageError;
using cli::bookWarnings;

// Nothing when the book holds the customer named `given` (UTF-8, `name` in GBK); otherwise the exit
// status of the failure told on `err`.
std::optional<int> unlessCustomerKnown(BookStore& store, const Text& name, const std::string& given, std::FILE* err)
{
    const Outcome<std::optional<CustomerRecord>> found = store.loadCustomer(name);
    if (!found)
        return bookReportedFailure(err, found.reports());
    if (!*found)
        return bookFailure(err, "no customer named '" + given + "'");
    return std::nullopt;
}

struct BookArguments {
    std::string database = "TolmUser.db";
    std::string action;
    std::optional<std::string> number;
    std::optional<std::string> odds;
    std::optional<std::string> customer;
    std::optional<std::string> copyTo;
    std::optional<std::string> copyFrom;
};

int copyBook(const BookArguments& args, std::FILE* out, std::FILE* err)
{
    const bool toServer = args.copyTo.has_value();
    const std::string& sourcePlace = toServer ? args.database : *args.copyFrom;
    const std::string& targetPlace = toServer ? *args.copyTo : args.database;
    if (!isServerUri(sourcePlace) && fileState(sourcePlace) == FileState::Missing)
        return bookFailure(err, "no customer book at '" + sourcePlace + "'");
    Outcome<std::unique_ptr<BookStore>> source = openBookAt(sourcePlace, BookAccess::ReadOnly);
    if (!source)
        return bookReportedFailure(err, source.reports());
    bookWarnings(err, source.reports());
    Outcome<BookImage> image = (*source)->readImage();
    if (!image)
        return bookReportedFailure(err, image.reports());

    Outcome<std::unique_ptr<BookStore>> target = openBookAt(targetPlace, BookAccess::ReadWrite);
    if (!target)
        return bookReportedFailure(err, target.reports());
    bookWarnings(err, target.reports());
    // Whether the target holds nothing a copy would lose is decided in the writing transaction: a
    // tally saved into it meanwhile is never wiped.
    if (const Status written = (*target)->writeImage(*image, true); !written) {
        if (written.has(notices::BookHoldsFigures))
            return bookFailure(err,
                "the book at '" + (*target)->location()
                    + "' already holds customers' figures or a journal; copy only into an empty book");
        return bookReportedFailure(err, written.reports());
    }
    // Read back and compared, so that a copy that says it is done is the book, byte for byte.
    const Outcome<BookImage> after = (*target)->readImage();
    if (!after)
        return bookReportedFailure(err, after.reports());
    if (after->rows != image->rows || after->journal != image->journal || after->accounts != image->accounts)
        return bookFailure(err, "the copy at '" + (*target)->location() + "' does not read back as the book");
    return cli::writeResult(out, err, "book",
        "copied " + std::to_string(image->rows.size()) + " customers and "
            + std::to_string(image->journal.size()) + " journal entries to " + (*target)->location() + "\n");
}

// Makes the book's tables where they are missing: on a server by its owner, so that the clerks'
// roles need only read and write rows; a file is created when missing, as the window creates it.
int initialiseBook(const BookArguments& args, std::FILE* out, std::FILE* err)
{
    std::string place;
    if (isServerUri(args.database)) {
        if (const Status made = initialiseServerBook(args.database); !made)
            return bookReportedFailure(err, made.reports());
        // Opened as a clerk's window opens it, so that what init says is what they will find.
        ServerBook book;
        if (const Status opened = book.open(args.database); !opened)
            return bookReportedFailure(err, opened.reports());
        place = book.location();
    } else {
        FileBook book;
        if (const Status opened = book.openAt(args.database); !opened)
            return bookReportedFailure(err, opened.reports());
        // A read-only file opens with a warning and cannot be made ready.
        if (const Status made = book.prepare(); !made)
            return bookReportedFailure(err, made.reports());
        place = book.location();
    }
    return cli::writeResult(out, err, "book", "the book at " + place + " has its tables\n");
}

// A slip on one line, its line breaks written as ⏎ (those at its end left out).
std::string slipOnOneLine(std::string_view gbk)
{
    while (!gbk.empty() && (gbk.back() == '\r' || gbk.back() == '\n'))
        gbk.remove_suffix(1);
    return cli::oneLine(gbk);
}

// A name held in several rows becomes one customer, through the one journaled door.
int mergeRows(const BookArguments& args, std::FILE* out, std::FILE* err)
{
    Outcome<std::unique_ptr<BookStore>> opened = openBookAt(args.database, BookAccess::ReadWrite);
    if (!opened)
        return bookReportedFailure(err, opened.reports());
    // The warning that the name is held twice is what this command answers.
    Reports others;
    for (const Report& report : opened.reports()) {
        if (!report.is(notices::NameHeldTwice))
            others.push_back(report);
    }
    bookWarnings(err, others);
    BookStore& store = **opened;
    const Text name = utf8ToGbk(*args.customer);
    if (const std::optional<int> refused = unlessCustomerKnown(store, name, *args.customer, err))
        return *refused;
    const Outcome<int> merged = store.mergeCustomer(name, SystemClock().now());
    if (!merged)
        return bookReportedFailure(err, merged.reports());
    if (*merged == 0)
        return cli::writeResult(out, err, "book", "'" + *args.customer + "' is held in one row; nothing merged\n");
    return cli::writeResult(out, err, "book",
        "merged " + std::to_string(*merged + 1) + " rows of '" + *args.customer + "' into one\n");
}

int listNames(BookStore& store, std::FILE* out, std::FILE* err)
{
    const Outcome<TextList> names = store.listNames();
    if (!names)
        return bookReportedFailure(err, names.reports());
    std::string text;
    for (const Text& name : *names)
        text += gbkToUtf8(name) + "\n";
    return cli::writeResult(out, err, "book", text);
}

int printTotal(BookStore& store, std::FILE* out, std::FILE* err)
{
    const Outcome<BookSums> sums = store.sumAll();
    if (!sums)
        return bookReportedFailure(err, sums.reports());
    BetLedger board;
    for (int n = 1; n <= NumberCount; ++n)
        board.setEntry(n, integerToText(sums->numbers[static_cast<std::size_t>(n - 1)]));
    return cli::writeResult(out, err, "book", cli::boardText(board));
}

// One line per entry, in the order written: time, customer, kind, total change, the slip's first
// line, separated by TABs. An entry whose slip was rewritten before it was counted shows both
// texts whole: the slip as counted, and as the customer sent it.
int printJournal(BookStore& store, const BookArguments& args, std::FILE* out, std::FILE* err)
{
    std::optional<Text> customer;
    if (args.customer) {
        customer = utf8ToGbk(*args.customer);
        if (const std::optional<int> refused = unlessCustomerKnown(store, *customer, *args.customer, err))
            return *refused;
    }
    const Outcome<std::vector<JournalEntry>> entries = store.journal(customer);
    if (!entries)
        return bookReportedFailure(err, entries.reports());
    std::string text;
    for (const JournalEntry& entry : *entries) {
        text += gbkToUtf8(formatTimestamp(entry.time));
        text += '\t';
        text += gbkToUtf8(entry.customer);
        text += '\t';
        text += gbkToUtf8(journalKindWord(entry.kind));
        text += '\t';
        text += entry.totalChangeText().bytes();
        text += '\t';
        if (entry.originalSlip.empty() || entry.originalSlip == entry.slip) {
            text += gbkToUtf8(firstLine(entry.slip));
        } else {
            text += slipOnOneLine(entry.slip);
            text += '\t';
            text += slipOnOneLine(entry.originalSlip);
        }
        text += '\n';
    }
    return cli::writeResult(out, err, "book", text);
}

int printSettlement(BookStore& store, const BookArguments& args, std::FILE* out, std::FILE* err)
{
    std::optional<CustomerPageView> page;
    if (args.customer) {
        const Text name = utf8ToGbk(*args.customer);
        if (const std::optional<int> refused = unlessCustomerKnown(store, name, *args.customer, err))
            return *refused;
        page = customerPage(store, name);
    } else {
        const Outcome<BookSums> sums = store.sumAll();
        if (!sums)
            return bookReportedFailure(err, sums.reports());
        page = totalPage(store);
    }
    if (!page)
        return bookFailure(err, "cannot read the customer book");

    // The two texts were read before the book was opened; settle reads them again all the same.
    const Outcome<Settlement> settled = settle(page->grid, utf8ToGbk(*args.number), utf8ToGbk(*args.odds));
    if (!settled) {
        cli::StreamPrompter prompter(err);
        showReports(prompter, settled.reports());
        return 1;
    }
    applySettlement(page->grid, *settled);

    const SettlementGrid& grid = page->grid;
    std::string text;
    auto line = [&](const std::string& head, int row) {
        text += head + "\t" + gbkToUtf8(grid.cell(row, SettlementGrid::AmountColumn)) + "\t"
            + gbkToUtf8(grid.cell(row, SettlementGrid::SettlementColumn)) + "\n";
    };
    for (int n = 1; n <= NumberCount; ++n)
        line(gbkToUtf8(twoDigit(n)), SettlementGrid::rowOfNumber(n));
    line("合计", SettlementGrid::TotalRow);
    return cli::writeResult(out, err, "book", text);
}

} // namespace

int runBookCommand(const std::vector<std::string>& args, std::FILE*, std::FILE* out, std::FILE* err)
{
    if (isDrawAction(args))
        return runDrawCommand(args, out, err);
    BookArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            return cli::writeResult(out, err, "book", usageText());
        }
        if (const std::optional<cli::LongOption> option = cli::longOption(arg)) {
            const std::string& name = option->name;
            std::optional<std::string>* target = nullptr;
            std::string* path = nullptr;
            if (name == "--db")
                path = &parsed.database;
            else if (name == "--number")
                target = &parsed.number;
            else if (name == "--odds")
                target = &parsed.odds;
            else if (name == "--customer")
                target = &parsed.customer;
            else if (name == "--to")
                target = &parsed.copyTo;
            else if (name == "--from")
                target = &parsed.copyFrom;
            else
                return bookUsageError(err, "unknown option '" + name + "'");
            const std::optional<std::string> value = cli::optionValue(*option, args, i);
            if (!value)
                return bookUsageError(err, "option '" + name + "' needs a value");
            if (path)
                *path = *value;
            else
                *target = *value;
            continue;
        }
        if (!parsed.action.empty())
            return bookUsageError(err, "more than one action given ('" + parsed.action + "' and '" + arg + "')");
        parsed.action = arg;
    }

    if (parsed.action.empty())
        return bookUsageError(err, "no action given: list, total, settle, journal, copy, init or merge");
    // A name that does not convert exactly would name another customer, or "?" in its place.
    if (parsed.customer) {
        if (const std::string refusal = nameRefusalText(*parsed.customer); !refusal.empty())
            return bookFailure(err, refusal);
    }
    if (parsed.action != "list" && parsed.action != "total" && parsed.action != "settle"
        && parsed.action != "journal" && parsed.action != "copy" && parsed.action != "init"
        && parsed.action != "merge")
        return bookUsageError(err, "unknown action '" + parsed.action + "'");
    const bool copying = parsed.action == "copy";
    if (copying && parsed.copyTo.has_value() == parsed.copyFrom.has_value())
        return bookUsageError(err, "copy needs either --to or --from");
    if (!copying && (parsed.copyTo || parsed.copyFrom))
        return bookUsageError(err, "--to and --from belong to copy");
    const bool settling = parsed.action == "settle";
    if (settling && (!parsed.number || !parsed.odds))
        return bookUsageError(err, "settle needs --number and --odds");
    if (!settling && (parsed.number || parsed.odds))
        return bookUsageError(err, "--number and --odds belong to settle");
    const bool merging = parsed.action == "merge";
    if (merging && !parsed.customer)
        return bookUsageError(err, "merge needs --customer");
    if (parsed.customer && !settling && !merging && parsed.action != "journal")
        return bookUsageError(err, "--customer belongs to settle, journal and merge");
    if (parsed.database.empty())
        return bookUsageError(err, "--db needs a file name");
    if (settling) {
        // Read before the book is looked at, so that a script hears of a mistyped number whatever
        // the book holds, and of both at once.
        Reports refusals;
        for (const Outcome<std::int32_t>& read :
            {readWinningNumber(utf8ToGbk(*parsed.number)), readSettlementOdds(utf8ToGbk(*parsed.odds))})
            refusals.insert(refusals.end(), read.reports().begin(), read.reports().end());
        if (!refusals.empty()) {
            cli::StreamPrompter prompter(err);
            showReports(prompter, refusals);
            return 1;
        }
    }

    if (copying)
        return copyBook(parsed, out, err);
    if (parsed.action == "init")
        return initialiseBook(parsed, out, err);
    if (!isServerUri(parsed.database) && fileState(parsed.database) == FileState::Missing)
        return bookFailure(err, "no customer book at '" + parsed.database + "'");
    if (merging)
        return mergeRows(parsed, out, err);
    Outcome<std::unique_ptr<BookStore>> opened = openBookAt(parsed.database, BookAccess::ReadOnly);
    if (!opened)
        return bookReportedFailure(err, opened.reports());
    bookWarnings(err, opened.reports());
    BookStore& store = **opened;

    if (parsed.action == "list")
        return listNames(store, out, err);
    if (parsed.action == "total")
        return printTotal(store, out, err);
    if (parsed.action == "journal")
        return printJournal(store, parsed, out, err);
    return printSettlement(store, parsed, out, err);
}

} // namespace lorvane
