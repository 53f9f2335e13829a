/*
 * Turns a betting slip into a board of 49 amounts from the command line, either printing the
 * result or adding it to a customer's stored board. Arguments are parsed and checked against each
 * other first; then the settings, the starting board and the slip are read, and all of it is
 * gathered into one TallyInput. From there control splits: with a customer, the book is opened,
 * its journal consulted, the slip tallied and the result stored; without one, the slip is tallied
 * and printed. Text arrives and leaves as UTF-8, while the slip, keywords and customer name are
 * handled as GBK in between.
 */
#include "cli/tally_command.h"

#include "board/board_operations.h"
#include "cli/cli_support.h"
#include "customers/customer_desk.h"
#include "customers/customer_name.h"
#include "customers/open_book.h"
#include "customers/slip_counting.h"
#include "platform/files.h"
#include "settings/settings_store.h"
#include "settings/zodiac_year.h"
#include "tally/audit/doubts.h"
#include "tally/tally_notices.h"
#include "tally/tally_slip.h"
#include "text/gbk.h"

#include <algorithm>

namespace lorvane {

namespace {

// For arguments that cannot be acted on: the message and the whole usage text go to `err`, and the
// exit code is 2. Failures met after parsing go through refused() or bookRefused(), which leave
// the usage text out.
int usageError(std::FILE* err, const std::string& message)
{
    std::fprintf(err, "lorvane tally: %s\n\n%s", message.c_str(), usageText());
    return 2;
}

using cli::oneLine;

// One line a row: 明细, kind, first-last line, amount, count, sum (the three empty where they
// mean nothing), and the slip text.
std::string auditText(const TallyAudit& audit)
{
    std::string out;
    for (const AuditRow& row : audit.rows) {
        // Brackets and ignored text are no bets, so their amount, count and sum stay empty instead
        // of showing a 0 that would read as a counted value.
        const bool bet = row.kind != AuditKind::Bracket && row.kind != AuditKind::Ignored;
        out += "明细\t";
        out += gbkToUtf8(auditKindName(row.kind));
        out += '\t' + std::to_string(row.firstLine) + '-' + std::to_string(row.lastLine) + '\t';
        // A bet whose amount could not be read leaves this field empty but still prints its count
        // and sum below.
        if (bet && row.hasAmount)
            out += std::to_string(row.amount);
        // This tab closes the amount field whether or not it was filled; the branches below then
        // add the one tab between count and sum, and the tab before the slip text closes the sum.
        out += '\t';
        if (bet)
            out += std::to_string(row.count) + '\t' + std::to_string(row.sum());
        else
            out += '\t';
        // The slip text goes through oneLine() because a row may span several slip lines, and a
        // raw line break would split the record in two.
        out += '\t' + oneLine(audit.sourceOf(row)) + '\n';
    }
    return out;
}

// One line a doubt: 疑问, first-last line, and the reason; after a doubt that offers a rewrite,
// 建议, the same lines, the slip text as written and as rewritten.
std::string doubtText(const std::vector<Doubt>& doubts, std::string_view slip)
{
    // The rewrite offsets count bytes in `slip`, so the caller has to pass the very text the
    // doubts were made from: the counted part for a customer's slip, the audit's own copy
    // otherwise.
    std::string out;
    for (const Doubt& doubt : doubts) {
        const std::string lines = std::to_string(doubt.firstLine) + '-' + std::to_string(doubt.lastLine);
        out += "疑问\t" + lines + '\t' + oneLine(doubt.reason) + '\n';
        // A range that ends past the slip would cut the wrong text, so such a doubt keeps its 疑问
        // line and gets no 建议 line.
        if (doubt.rewrite && doubt.rewrite->end <= slip.size()) {
            const SlipRewrite& rewrite = *doubt.rewrite;
            // `end` is exclusive: begin 6 and end 10 quote the four bytes 6 to 9. Both texts are
            // put on one line, since either may hold a line break.
            out += "建议\t" + lines + '\t' + oneLine(slip.substr(rewrite.begin, rewrite.end - rewrite.begin)) + '\t'
                + oneLine(rewrite.text) + '\n';
        }
    }
    return out;
}

// --rewrite: the slip with every rewrite its doubts offer made, for a script that trusts them,
// before anything else is decided about it (the journal keeps the slip as rewritten).
TallyInput asSuggested(const TallyInput& input)
{
    // The trial tally runs on a copy with doubts switched on, because the rewrites come with the
    // doubts. The caller's own `doubts` setting is left alone, and the trial's board is thrown
    // away.
    TallyInput probe = input;
    probe.doubts = true;
    const Outcome<TallyResult> tallied = tallySlip(probe);
    // When the trial tally fails, the input goes back unchanged; the caller then tallies it again
    // and reports the failure there, so nothing needs to be said here.
    return tallied ? rewrittenInput(input, tallied->doubts) : input;
}

// Line ends as the window's slip box stores them: CR LF, so that the journal finds a slip again
// whichever of the two counted it.
Text withCrLf(std::string_view slip)
{
    // Working byte by byte is enough for GBK: the second byte of a character starts at 0x40, so a
    // 0x0A is a real line feed and not half of a character.
    Text out;
    // The extra sixteenth is only a guess at the number of added CRs, one per 16 bytes; a slip
    // with shorter lines still fits, the string just grows again.
    out.reserve(slip.size() + slip.size() / 16);
    for (std::size_t i = 0; i < slip.size(); ++i) {
        // An LF that already follows a CR is left as it is, so "a\r\nb" stays the same and "a\nb"
        // becomes "a\r\nb"; converting twice changes nothing more. The test for i == 0 comes first
        // so that slip[i - 1] is not read before the start.
        if (slip[i] == '\n' && (i == 0 || slip[i - 1] != '\r'))
            out += '\r';
        out += slip[i];
    }
    return out;
}

// The exit code tells a script why nothing was counted: the default 1 is for a general refusal,
// while tallyIntoBook() passes 3 for doubts and 4 for a slip counted before.
int refused(std::FILE* err, const std::string& message, int code = 1)
{
    std::fprintf(err, "lorvane tally: %s\n", message.c_str());
    return code;
}

// For failures that come with reports from the book: they are shown on `err` as the tally's own
// messages are, instead of being put into a "lorvane tally:" line.
int bookRefused(std::FILE* err, const Reports& reports)
{
    cli::StreamPrompter prompter(err);
    showReports(prompter, reports);
    return 1;
}

// What a script's tally into the book needs besides the slip and how to count it.
struct IntoBook {
    // A file path or a server address. Left empty when --customer is met and filled in once all
    // arguments are parsed, so that --db may stand before or after --customer.
    std::string database;
    Text customer;
    // Lets a slip with doubts be stored as read. The doubts are still worked out; the flag only
    // stops them from holding the tally back.
    bool acceptDoubts = false;
    // Skips the look-up in the journal altogether. It excludes countNew, which depends on what
    // that look-up finds; runTallyCommand() refuses the two together.
    bool countAgain = false;
    // Of a slip whose first lines were counted, only the lines after them.
    bool countNew = false;
};

// Counts the slip into the customer's stored board as the window's 统计 does for a selected
// customer, by the same steps: the same counted-slip look-up, the same doubts held back, the same
// journaled store, the change added to what the book holds at the moment of saving. Nothing is
// stored unless the whole tally is.
int tallyIntoBook(const IntoBook& into, TallyInput input, bool rewrite, std::FILE* out, std::FILE* err)
{
    // Reports go to `err`, so that `out` carries only what a script parses: the board, or the
    // doubt lines of a slip held back.
    cli::StreamPrompter prompter(err);
    // Line ends as the window's box holds them, so that the journal finds a slip again whichever
    // of the two counted it.
    input.slip = withCrLf(input.slip);
    // The slip as sent, when its rewrite is counted: the journal keeps both.
    Text originalSlip;
    // The order matters: line ends are settled first, then the slip as sent is put aside, then it
    // is rewritten. The blank check, the journal look-up and the tally below therefore all work on
    // the rewritten text.
    if (rewrite) {
        originalSlip = input.slip;
        input = asSuggested(input);
    }
    // Checked before the book is opened, so a blank slip never touches it. Here it exits 1,
    // whereas without a customer a blank slip prints the board as given and exits 0.
    if (isBlankSlip(input.slip)) {
        showReport(prompter, Report(notices::EmptySlip));
        return 1;
    }
    // A mistyped path should end here with a plain message. A server address has no file to look
    // for, so it goes straight to openBookAt(), which reports its own failures.
    if (!isServerUri(into.database) && fileState(into.database) == FileState::Missing)
        return refused(err, "no customer book at '" + into.database + "'");
    // `opened` owns the store, and `store` below is only a reference into it, so `opened` must
    // stay in place until the function returns.
    Outcome<std::unique_ptr<BookStore>> opened = openBookAt(into.database);
    if (!opened)
        return bookRefused(err, opened.reports());
    // Opened with a warning (an address that lowers the check of the server): said, then counted.
    showReports(prompter, opened.reports());
    BookStore& store = **opened;
    // Two different failures are folded in here: a failed Outcome means the book could not be
    // read, while an empty optional inside a good one means it holds no such customer. Both exit
    // 1, but with different messages.
    const Outcome<std::optional<CustomerRecord>> loaded = store.loadCustomer(into.customer);
    if (!loaded)
        return bookRefused(err, loaded.reports());
    if (!*loaded)
        return refused(err, "no customer named '" + gbkToUtf8(into.customer) + "'");
    const CustomerRecord& record = **loaded;
    CustomerDesk desk(store);
    const BoardOwner owner = BoardOwner::customer(into.customer);

    // Shared by the look-up before the tally and the one after a store that came too late, so both
    // give the same message and exit code 4. The name and the time are GBK and are converted for
    // the terminal.
    const auto countedRefusal = [&](const CountedPart& found) {
        return refused(err,
            std::string(found.whole ? "this slip" : "the start of this slip") + " was counted for '"
                + gbkToUtf8(into.customer) + "' at " + gbkToUtf8(found.time)
                + "; nothing counted (give --count-again to count it once more)",
            4);
    };
    // The options answer the window's question before it is asked: count again, only the new part,
    // or not at all.
    CountedBefore counted;
    // With --count-again `counted` keeps its empty default, since a finding would not change what
    // is done.
    if (!into.countAgain) {
        counted = lookUpCountedSlip(desk, owner, input.slip, ReadStamps::No);
        // If the journal cannot be read, nobody knows whether the slip was counted before, so the
        // command stops instead of risking a double count.
        if (!counted.unread.empty())
            return bookRefused(err, counted.unread);
        // A slip counted whole is refused even with --count-new, as it has no new lines. Where
        // only its start was counted, it is refused without --count-new and goes on with it. Where
        // nothing was found, it goes on either way.
        if (counted.part && (!into.countNew || counted.part->whole))
            return countedRefusal(*counted.part);
    }
    // CountNewPart also stands for a slip the journal does not know: any finding that would call
    // for a refusal has already returned above.
    const CountAnswer answer = into.countAgain ? CountAnswer::CountAgain : CountAnswer::CountNewPart;
    const std::optional<CountDecision> decided = decideCount(counted, answer);

    TallyRun run;
    // From here on the input lives in `run`; `input` has been moved from, so later steps must use
    // run.input.
    run.input = std::move(input);
    // The slip is kept whole and only the start of the counting moves. The lines counted before
    // stay in the text, so the journal entry can record the full slip.
    run.input.countFrom = decided->countFrom;
    run.input.time = SystemClock().now();
    // Numbers run from 1 to 49 while the record's array starts at 0: number 1 takes amounts[0] and
    // number 49 takes amounts[48]. This replaces the ledger the caller put into the input.
    for (int n = 1; n <= NumberCount; ++n)
        run.input.ledger.setEntry(n, record.amounts[static_cast<std::size_t>(n - 1)]);
    // Asked for even with --accept-doubts; whether doubts stop the tally is decided after it,
    // below.
    run.input.doubts = true;
    run.owner = owner;
    // A picture of the customer's figures as loaded, taken after the loop above has filled the
    // ledger; any earlier and it would hold the caller's board instead of the customer's. It
    // travels to storeTally() with the run.
    run.stored = StoredFigures{run.input.ledger, record.slip};
    run.countedBefore = decided->countedBefore;
    run.originalSlip = std::move(originalSlip);
    // The tally only computes. Nothing reaches the book before storeTally(), so each return up to
    // there leaves the customer's board as it was.
    Outcome<TallyResult> tallied = tallySlip(run.input);
    if (!tallied) {
        showReports(prompter, tallied.reports());
        return 1;
    }
    // Doubts hold the slip back unless they were accepted. Two doubts, for example, print their 疑问
    // lines on `out`, say "2 place(s)" on `err` and exit 3.
    if (!tallied->doubts.empty() && !into.acceptDoubts) {
        // The doubts were made from the counted part alone, so the text their offsets point into
        // starts at countFrom and not at the start of the slip.
        const std::string_view part = std::string_view(run.input.slip).substr(run.input.countFrom);
        // If the doubt lines cannot be written, that failure is returned in place of 3: exit 3
        // tells a script that it can read them.
        const int written = cli::writeResult(out, err, "tally", doubtText(tallied->doubts, part));
        if (written != 0)
            return written;
        return refused(err,
            std::to_string(tallied->doubts.size())
                + " place(s) of the slip may be misread; nothing counted (give --accept-doubts to count it as read)",
            3);
    }

    // Copied now because `tallied` is moved into storeTally() on the next line, and these messages
    // are needed again if the store fails.
    const Reports read = tallied.reports();
    // The one step that writes the counted slip to the book. It gets the whole run, because the
    // journal entry needs the slip, its time, its owner and the slip as sent.
    const Outcome<Board> stored = storeTally(desk, run, std::move(tallied));
    // This case and NothingCounted have exit codes of their own, so they must be tested before the
    // general failure below, which would turn them into 1.
    if (stored.has(notices::SlipCountedMeanwhile)) {
        // Another run counted it while this one was counting.
        const CountedBefore now = lookUpCountedSlip(desk, owner, run.input.slip, ReadStamps::No);
        // The second look-up is there to name the time of the other count. Should it find nothing,
        // the store's own reports are shown instead, still with exit code 4.
        if (now.part)
            return countedRefusal(*now.part);
        showReports(prompter, stored.reports());
        return 4;
    }
    // A slip without a single bet is treated like one held back for doubts, with exit code 3, so a
    // script can tell it from a book that failed.
    if (stored.has(notices::NothingCounted)) {
        showReports(prompter, stored.reports());
        return 3;
    }
    // What the tally read is said also when the book did not take it.
    if (!stored)
        showReports(prompter, read);
    // Shown on success as well, since a stored tally may carry messages of its own.
    showReports(prompter, stored.reports());
    if (!stored)
        return 1;
    // Prints the ledger that came back from the store and not the one tallied above, so amounts
    // saved by someone else in the meantime are included.
    return cli::writeResult(out, err, "tally", cli::boardText(stored->ledger));
}

} // namespace

// One text serves the tally, risk and book commands, and usageError() prints all of it. The
// defaults it names (真, utf-8, TolmUser.db) are set separately in runTallyCommand(), so a change
// to one must be made in both places.
const char* usageText()
{
    // Adjacent literals join into a single string that lives as long as the program, so callers
    // need not copy or free it. Each source line needs its own \n, or two lines of the help run
    // together.
    return "Usage: lorvane tally [OPTIONS] [FILE|-]\n"
           "\n"
           "Tallies a slip onto the board of 49 amounts, as the window's 统计 button does, and\n"
           "prints the board. The slip is read from FILE, or from standard input when FILE is\n"
           "'-' or absent.\n"
           "\n"
           "Options:\n"
           "  --keywords TEXT           amount keywords separated by '.' that may stand between\n"
           "                            各 and the amount (default: 号.数.码.买.下.压)\n"
           "  --filter-brackets 真|假    drop remarks in brackets before counting (default: 真)\n"
           "  --board FILE              start from this board instead of an empty one: lines\n"
           "                            NN=text in UTF-8 as printed below; a missing line is an\n"
           "                            empty entry, other lines are ignored\n"
           "  --input-encoding utf-8|gbk\n"
           "                            how the slip's bytes are encoded (default: utf-8, and a\n"
           "                            slip that is not valid UTF-8 is refused; gbk takes the\n"
           "                            bytes as they are)\n"
           "  --zodiac-year YEAR|自动   count the zodiac signs and the elements (金 木 水 火 土)\n"
           "                            of lunar year YEAR (1900 to 2100: 01 has that year's\n"
           "                            sign), or of the lunar year of today's date with 自动\n"
           "                            (default: 自动; give 2024 for the fixed table of 2024,\n"
           "                            where 01 is 龙)\n"
           "  --settings FILE           take the keywords (关键字), the bracket setting\n"
           "                            (过滤括号内容), the zodiac year (生肖年份) and the taught\n"
           "                            words (类别词) from this settings file (Voktolm.ini), so\n"
           "                            that the tally counts as the window sharing the file\n"
           "                            does; an option given here wins over the file\n"
           "  --audit                   after the board, tell what each part of the slip gave\n"
           "  --rewrite                 make every rewrite the doubts offer (see --audit) before\n"
           "                            counting, and count the rewritten slip\n"
           "  --customer NAME           count the slip into the stored board of customer NAME\n"
           "                            (UTF-8) in the book, as the window's 统计 does with the\n"
           "                            customer selected, journal entry included, and print the\n"
           "                            board as the book now holds it; a change saved meanwhile\n"
           "                            by a window or another script is kept\n"
           "  --db FILE|postgresql://... the book for --customer (default: TolmUser.db in the\n"
           "                            current folder; a file is never created)\n"
           "  --accept-doubts           with --customer: count a slip with doubts as read\n"
           "  --count-again             with --customer: count a slip the customer's journal\n"
           "                            shows counted already (wholly, or its first lines)\n"
           "  --count-new               with --customer: of a slip whose first lines the\n"
           "                            journal shows counted, count only the lines after them\n"
           "                            (as the window's 只统计新增部分); the entry records the\n"
           "                            whole slip\n"
           "  -h, --help                show this text\n"
           "\n"
           "Output (UTF-8, LF line ends): the 49 lines 01=<entry> .. 49=<entry> (an untouched\n"
           "entry stays empty), then 合计：<total>. Every message the tally shows goes to standard\n"
           "error as one line <title>：<text>, in the order shown.\n"
           "With --audit, one line follows for each part of the slip, in slip order:\n"
           "  明细<TAB>kind<TAB>first line-last line<TAB>amount<TAB>count<TAB>sum<TAB>slip text\n"
           "where kind is 对 (a pair bet NN=amount added), 各 (an each bet added: the amount on\n"
           "count numbers), 无号 (an amount with no number 01-49, nothing added), 错 (a bad\n"
           "amount, the 下注金额有错 message; nothing added), 括号 (a remark in brackets dropped)\n"
           "or 忽略 (text that counted nothing). Amount, count and sum are empty for 括号 and\n"
           "忽略, the amount also where none could be read; a line break in the slip text\n"
           "shows as ⏎. The sums of the 对 and 各 lines add up to the change of the total.\n"
           "After them, one line for each place the tally may have read otherwise than the\n"
           "customer meant (a category word in a name or chat counted on the next bet, an\n"
           "amount in words or full-width digits, a word the tally does not know, a word\n"
           "glued to an amount, a stated total that differs from the count), in slip order;\n"
           "the board is counted the same:\n"
           "  疑问<TAB>first line-last line<TAB>reason\n"
           "followed, where one reading is plain, by the rewrite that counts it as meant:\n"
           "  建议<TAB>first line-last line<TAB>slip text as written<TAB>as rewritten\n"
           "A slip in which no bet is found says so on standard error (这张单子没有读到任何下注);\n"
           "with --customer it stores nothing and exits 3.\n"
           "\n"
           "With --customer nothing is stored unless the whole tally is: a slip with doubts\n"
           "prints its 疑问 lines (without the 明细 lines), stores nothing and exits 3 unless\n"
           "--accept-doubts is given; a slip counted before stores nothing and exits 4 unless\n"
           "--count-again is given (or --count-new, for a slip whose first lines were\n"
           "counted), also when another run counts it at the same moment; a slip is the same\n"
           "slip whatever its line ends, blank lines, blanks at the ends of lines or a byte\n"
           "order mark in front. An empty slip, an unknown customer or a book that cannot\n"
           "be written exits 1.\n"
           "\n"
           "Exit status: 0 after a tally; 1 when a file cannot be read, the slip is not valid\n"
           "UTF-8 (without --input-encoding gbk) or the output cannot be written; 2 for bad\n"
           "arguments; 3 and 4 as said for --customer. Every command of the tool exits 1 when\n"
           "its output is lost (a full disk, a closed standard output), with the reason on\n"
           "standard error.\n"
           "\n"
           "Example:\n"
           "  echo '龙马各88，18=99发财' | lorvane tally\n"
           "  lorvane tally --filter-brackets 假 --board before.txt slip.txt > after.txt\n"
           "  echo '马各10' | lorvane tally --zodiac-year 2026\n"
           "  echo '家禽各20' | lorvane tally --settings Voktolm.ini\n"
           "  lorvane tally --audit slip.txt | grep ^明细\n"
           "  lorvane tally --db TolmUser.db --customer 张三 --settings Voktolm.ini slip.txt\n"
           "\n"
           "Usage: lorvane risk --odds TEXT --rebate TEXT [--keep TEXT] [--report-up] [--board FILE]\n"
           "\n"
           "Assesses the risk of a board, as the window's 风险评估 button does: what the bookmaker\n"
           "wins or loses on each number if it is drawn, and how much of each number he keeps and\n"
           "reports up. The board is read from --board FILE, or from standard input when FILE is\n"
           "'-' or absent, in the lines NN=text that lorvane tally prints; a 合计： line is ignored\n"
           "and the total is summed from the entries.\n"
           "\n"
           "Options:\n"
           "  --odds TEXT               the odds, checked as on saving: a number (digits, ASCII or\n"
           "                            full-width, with an optional decimal part; no unit, no\n"
           "                            exponent) above 0 with a whole part that is not 0; the\n"
           "                            whole part is used (40.5 counts 40)\n"
           "  --rebate TEXT             the rebate in percent, a number as for --odds, not below 0;\n"
           "                            the whole part is used\n"
           "  --keep TEXT               split at this keep amount instead of the average, as the\n"
           "                            window's 自定义吃码 button does: a whole number from 1 to\n"
           "                            the largest amount\n"
           "  --report-up               print the report-up text of 复制上报数据 instead of the\n"
           "                            table, without its time-stamp line (CR LF line ends)\n"
           "  --board FILE              the board to assess (default: standard input)\n"
           "  -h, --help                show this text\n"
           "\n"
           "Output (UTF-8, LF line ends): 49 lines number<TAB>amount<TAB>risk<TAB>keep<TAB>report-up\n"
           "(an empty field stays empty), then 合计：, 个数：, 盈利：, 亏损：, 风险：, 平均： each\n"
           "with its value, then 吃码合计： and 上报合计： with the totals row. Messages go to\n"
           "standard error as one line <title>：<text>.\n"
           "\n"
           "Exit status: 0 after an assessment, 1 when the input is refused (an empty board, odds,\n"
           "rebate or keep amount that is no number or out of range) or a file cannot be read,\n"
           "2 for bad arguments.\n"
           "\n"
           "Example:\n"
           "  echo '龙马各88，18=99发财' | lorvane tally | lorvane risk --odds 40 --rebate 10\n"
           "  lorvane risk --odds 40 --rebate 10 --keep 100 --report-up --board board.txt\n"
           "\n"
           "Usage: lorvane book [--db FILE] list\n"
           "       lorvane book [--db FILE] total\n"
           "       lorvane book [--db FILE] settle --number N --odds K [--customer NAME]\n"
           "       lorvane book [--db FILE] journal [--customer NAME]\n"
           "       lorvane book [--db FILE] copy --to postgresql://...\n"
           "       lorvane book [--db FILE] copy --from postgresql://...\n"
           "       lorvane book [--db FILE] init\n"
           "       lorvane book [--db FILE] merge --customer NAME\n"
           "       lorvane book [--db FILE] close --number N --odds K --draw NAME [--rebate PERCENT]\n"
           "       lorvane book [--db FILE] pay --customer NAME --amount X\n"
           "       lorvane book [--db FILE] statement [--customer NAME] [--draw NAME]\n"
           "       lorvane book [--db FILE] balances\n"
           "       lorvane book [--db FILE] draws [--csv]\n"
           "       lorvane book [--db FILE] undo-close --draw NAME\n"
           "\n"
           "Reads the customer book without changing it (copy, init, merge, close, pay and\n"
           "undo-close aside). FILE is the book (default:\n"
           "TolmUser.db in the current folder), or a server book given as postgresql://...;\n"
           "a file is opened read-only and never created.\n"
           "\n"
           "  list      the customer names, one a line, in the book's order\n"
           "  total     the board the total slip shows: 01=<sum> .. 49=<sum>, every number with\n"
           "            its sum over all customers, then 合计：<total of the 49 lines>\n"
           "  settle    what the customer page shows after 结算 with winning number N at odds K\n"
           "            (whole numbers, ASCII or full-width digits), for customer NAME or,\n"
           "            without --customer, for the whole book: 49 lines\n"
           "            NN<TAB><amount><TAB><settlement>, then 合计<TAB><total><TAB><balance>;\n"
           "            an empty cell stays empty\n"
           "  journal   the journal of every change to the customers' stored amounts, oldest\n"
           "            first, of customer NAME only with --customer: one line per entry,\n"
           "            time<TAB>customer<TAB>kind<TAB>total change<TAB>first line of the slip\n"
           "            (a slip rewritten before it was counted: the slip as counted and, after\n"
           "            a TAB, as the customer sent it, each whole with ⏎ for its line breaks);\n"
           "            the kinds are 统计 (a tally), 增减 (+增加/-减少), 清除 (清除数据), 撤销\n"
           "            (an undo) and 期初 (what a customer held when the book gained its\n"
           "            journal), 结账 (a draw closed); a book never opened by this version\n"
           "            has no journal and\n"
           "            prints nothing\n"
           "  copy      copies the whole book, every customer and the journal, ids and all:\n"
           "            --to the server book from FILE, or --from the server book into FILE\n"
           "            (created when missing). The book copied into must hold no journal\n"
           "            entry and no customer with figures; it is replaced whole. The password\n"
           "            comes from ~/.pgpass or a service file, never from the command line.\n"
           "  init      makes the book's tables where they are missing (on a server, by the\n"
           "            owner of the database: the clerks' roles then only read and write rows);\n"
           "            a file is created when missing\n"
           "  merge     a name another program stored in several rows becomes one customer:\n"
           "            the amounts of every row of NAME are added into its first row and the\n"
           "            other rows removed, journaled as an opening entry (期初), in one step\n"
           "  close     结账: closes draw NAME (期号) with winning number N at odds K: a line per\n"
           "            customer with figures or a balance, at PERCENT rebate for everyone or,\n"
           "            without --rebate, at each customer's own rate (none: 0); every board is\n"
           "            emptied for the next draw. Prints the draw's lines: customer<TAB>下注合计\n"
           "            <TAB>中奖<TAB>回水<TAB>本期输赢<TAB>上期结余<TAB>收付款<TAB>本期结余. A draw\n"
           "            name closed before is refused. Writes to the book.\n"
           "  pay       收款/付款: X received from customer NAME lowers the balance, a negative X\n"
           "            is paid out to him; prints NAME<TAB>balance. Writes to the book.\n"
           "  statement the statement (对账单) of customer NAME, or of every customer, for draw NAME\n"
           "            or the last one, as 复制对账单 copies it\n"
           "  balances  every customer's balance: NAME<TAB>balance, above 0 when he owes\n"
           "  draws     the closed draws: 期号<TAB>date<TAB>number<TAB>odds<TAB>下注合计<TAB>the\n"
           "            bookmaker's result after rebates; --csv: comma-separated with a header\n"
           "  undo-close takes the last draw closed back: the boards get back what they held,\n"
           "            the draw and its lines go. Writes to the book.\n"
           "\n"
           "Output is UTF-8 with LF (bytes that are not GBK print as U+FFFD); NAME is UTF-8.\n"
           "Exit status: 0 on success; 1 when the book is missing or unreadable, the customer is\n"
           "unknown, or N or K is no whole number, N is outside 1..49 or K not above 0 (the\n"
           "window's message goes to standard error); 2 for bad arguments.\n"
           "\n"
           "Example:\n"
           "  lorvane book --db /srv/lorvane/TolmUser.db settle --number 18 --odds 40\n"
           "  lorvane book journal --customer 张三\n";
}

// Arguments are parsed completely before any file is opened, so a usage error costs no input. Then
// come settings, board and slip, each ending the command with 1 if it cannot be read, and last the
// tally itself.
int runTallyCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err)
{
    // Held as UTF-8 like the arguments, so that the default and a given value pass through the
    // same conversion to GBK later on.
    std::string keywords = gbkToUtf8(defaultKeywords());
    std::string filter = "真";
    std::string boardPath;
    std::string encoding = "utf-8";
    Text zodiacYear; // as the setting would hold it; empty follows today's date
    // Which options were given: those win over a settings file.
    bool keywordsGiven = false;
    // Needed because the value alone cannot tell: --filter-brackets 真 equals the default, yet it
    // must still win over a settings file that says 假.
    bool filterGiven = false;
    bool zodiacYearGiven = false;
    std::string settingsPath;
    std::string slipPath;
    bool haveSlipPath = false;
    bool audit = false;
    // Holds a value exactly when --customer was given; that is what later chooses between the book
    // and plain printing.
    std::optional<IntoBook> into;
    std::string database = "TolmUser.db";
    bool acceptDoubts = false;
    bool countAgain = false;
    bool countNew = false;
    bool rewrite = false;

    // The loop steps over one argument at a time, so an option's separate value is skipped only
    // because optionValue() is handed `i` to move on.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Acted on as soon as it is reached: whatever follows is not looked at, while a bad
        // argument before it has already ended the command.
        if (arg == "-h" || arg == "--help") {
            return cli::writeResult(out, err, "tally", usageText());
        }
        if (arg == "--audit") {
            audit = true;
            continue;
        }
        if (arg == "--rewrite") {
            rewrite = true;
            continue;
        }
        // These are plain switches. The assignment picks one of three variables, with countNew as
        // the remaining case, so a fourth switch would need its own arm.
        if (arg == "--accept-doubts" || arg == "--count-again" || arg == "--count-new") {
            (arg == "--accept-doubts" ? acceptDoubts : arg == "--count-again" ? countAgain : countNew) = true;
            continue;
        }
        if (const std::optional<cli::LongOption> option = cli::longOption(arg)) {
            const std::string& name = option->name;
            // Names are checked before the value is fetched, so an unknown option is reported as
            // unknown and not as lacking a value. A new option has to be added here and in the
            // chain below.
            if (name != "--keywords" && name != "--filter-brackets" && name != "--board"
                && name != "--input-encoding" && name != "--zodiac-year" && name != "--settings"
                && name != "--db" && name != "--customer")
                return usageError(err, "unknown option '" + name + "'");
            const std::optional<std::string> given = cli::optionValue(*option, args, i);
            if (!given)
                return usageError(err, "option '" + name + "' needs a value");
            const std::string& value = *given;
            if (name == "--keywords") {
                keywords = value;
                keywordsGiven = true;
            } else if (name == "--filter-brackets") {
                if (value != "真" && value != "假")
                    return usageError(err, "--filter-brackets takes 真 or 假, not '" + value + "'");
                filter = value;
                filterGiven = true;
            } else if (name == "--board") {
                boardPath = value;
            } else if (name == "--db") {
                if (value.empty())
                    return usageError(err, "--db needs a file name");
                database = value;
            } else if (name == "--customer") {
                if (value.empty())
                    return usageError(err, "--customer needs a name");
                // Converted inexactly, the name would count into another customer, or a new "?" one.
                if (const std::string refusal = nameRefusalText(value); !refusal.empty())
                    return refused(err, refusal);
                // Only the name is known for certain here; the database and the flags are filled
                // in after the loop. A second --customer replaces the first.
                into = IntoBook{{}, utf8ToGbk(value), false, false};
            } else if (name == "--zodiac-year") {
                // An empty result means the value was refused, which is why the error below tests
                // for it. Left empty without the option, the same variable means "follow today's
                // date".
                zodiacYear = validZodiacYearValue(utf8ToGbk(value));
                if (zodiacYear.empty())
                    return usageError(
                        err, "--zodiac-year takes a year from 1900 to 2100 or 自动, not '" + value + "'");
                zodiacYearGiven = true;
            } else if (name == "--settings") {
                // An empty path means "no settings file" further down, so an empty value would
                // otherwise be ignored without a word.
                if (value.empty())
                    return usageError(err, "--settings takes a file");
                settingsPath = value;
            } else {
                // By the name check above, only --input-encoding can reach this last branch.
                if (value != "utf-8" && value != "gbk")
                    return usageError(err, "--input-encoding takes utf-8 or gbk, not '" + value + "'");
                encoding = value;
            }
            continue;
        }
        if (haveSlipPath)
            return usageError(err, "more than one slip file given ('" + slipPath + "' and '" + arg + "')");
        // A lone "-" is one character long and passes as a slip path, meaning standard input;
        // anything longer that starts with "-" is taken for a mistyped option.
        if (arg.size() > 1 && arg[0] == '-')
            return usageError(err, "unknown option '" + arg + "'");
        slipPath = arg;
        haveSlipPath = true;
    }

    if (into) {
        // Copied after the loop, so the options count the same in whatever order they were given.
        into->database = database;
        into->acceptDoubts = acceptDoubts;
        into->countAgain = countAgain;
        into->countNew = countNew;
        if (countAgain && countNew)
            return usageError(err, "--count-again and --count-new exclude each other");
        // The counted start of a slip is found by its text as counted: rewritten, it is another.
        if (rewrite && countNew)
            return usageError(err, "--rewrite and --count-new exclude each other");
        if (!boardPath.empty())
            return usageError(err, "--board and --customer exclude each other: the book holds the board");
        // The audit lines are printed only on the way without a customer, so the option is refused
        // here instead of being dropped silently.
        if (audit)
            return usageError(err, "--audit belongs to a tally without --customer");
    } else if (acceptDoubts || countAgain || countNew || database != "TolmUser.db") {
        return usageError(err, "--db, --accept-doubts, --count-again and --count-new belong to --customer");
    }

    // Standard input can be read only once. The slip uses it when its path is "-" and also when no
    // path was given, so both cases are tested.
    if (settingsPath == "-" && (!haveSlipPath || slipPath == "-"))
        return usageError(err, "the settings and the slip cannot both come from standard input");

    // The window counts with the file's values after its start-up repair; the keywords of the
    // file are GBK, and so they stay.
    Text keywordText = utf8ToGbk(keywords);
    // There is no option for these: they stay empty unless a settings file supplies them.
    TaughtWords taughtWords;
    if (!settingsPath.empty()) {
        std::optional<std::string> content = cli::readInput(settingsPath, in, err, "tally", "settings");
        if (!content)
            return 1;
        SettingsValues file = settingsOfContent(std::move(*content));
        // Each value is decided on its own. With --keywords and --settings together, the given
        // keywords stay, while the bracket setting, zodiac year and taught words still come from
        // the file.
        if (!keywordsGiven)
            keywordText = std::move(file.keywords);
        if (!filterGiven)
            filter = file.filterBrackets ? "真" : "假";
        if (!zodiacYearGiven)
            zodiacYear = std::move(file.zodiacYear);
        taughtWords = std::move(file.taughtWords);
    }

    BetLedger ledger;
    if (!boardPath.empty()) {
        const std::optional<std::string> content = cli::readInput(boardPath, in, err, "tally", "board");
        if (!content)
            return 1;
        // Without --board the ledger stays empty, and the tally starts from a blank board.
        ledger = cli::parseBoard(*content);
    }

    std::optional<std::string> read = cli::readInput(haveSlipPath ? slipPath : "-", in, err, "tally", "slip");
    if (!read)
        return 1;
    Text slip;
    if (encoding == "utf-8") {
        // A GBK slip read as UTF-8 would lose every Chinese character to "?" and tally what is
        // left, a board that looks right and is not.
        if (const std::size_t bad = firstInvalidUtf8(*read); bad != std::string::npos) {
            // `bad` counts from 0 and the message from 1, so a slip that is wrong from its very
            // first byte is reported as byte 1.
            std::fprintf(err, "lorvane tally: the slip is not valid UTF-8 (byte %zu); %s\n", bad + 1,
                "if it is GBK, give --input-encoding gbk");
            return 1;
        }
        // A byte order mark some editors put in front is no part of the slip.
        std::string_view text = *read;
        // The mark is three bytes in UTF-8. On a slip shorter than that, substr() returns what
        // there is, so the comparison simply fails. It must go before the conversion to GBK, after
        // which these bytes could no longer be recognised.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            text.remove_prefix(3);
        slip = utf8ToGbk(text);
    } else {
        // With gbk the bytes are taken over unchanged and without a validity check, as the help
        // text says.
        slip = Text(std::move(*read));
    }

    TallyInput input;
    input.slip = std::move(slip);
    input.keywordText = std::move(keywordText);
    // The tool prints the board, never a slip box.
    input.autoClear = true;
    input.filterBrackets = filter == "真";
    // Copied and not moved, because the blank-slip case below prints `ledger` itself.
    input.ledger = ledger;
    // Turns the setting into the year to count with; an empty value is resolved from the clock's
    // date here, once for the whole run.
    input.zodiacYear = zodiacYearInForce(zodiacYear, SystemClock());
    input.taughtWords = std::move(taughtWords);
    // The rewrite is passed on and not made here, because tallyIntoBook() must first settle the
    // line ends and put the slip as sent aside for the journal.
    if (into)
        return tallyIntoBook(*into, std::move(input), rewrite, out, err);
    if (rewrite)
        input = asSuggested(input);
    // Set after the rewrite, so the audit and the doubts describe the slip as rewritten, and what
    // is still in doubt is listed against that text.
    input.audit = audit;
    input.doubts = audit;
    const Outcome<TallyResult> tallied = tallySlip(input);
    // A blank slip counts nothing and says nothing: the board as it was given.
    if (tallied.has(notices::EmptySlip))
        return cli::writeResult(out, err, "tally", cli::boardText(ledger));
    cli::StreamPrompter prompter(err);
    // Shown before the result is tested, so warnings of a good tally and the reasons of a failed
    // one both reach `err`.
    showReports(prompter, tallied.reports());
    if (!tallied)
        return 1;
    // Only a message: the unchanged board is still printed and the exit code does not change,
    // unlike with --customer, where such a slip exits 3.
    if (tallied->countedNothing)
        showReport(prompter, Report(notices::NothingCounted));
    if (!audit)
        return cli::writeResult(out, err, "tally", cli::boardText(tallied->ledger));
    // Board, audit and doubts go out as one text in a single call, so one exit code covers them
    // all. The doubts are quoted from the audit's own slip, the text their offsets belong to.
    return cli::writeResult(out, err, "tally",
        cli::boardText(tallied->ledger) + auditText(tallied->audit) + doubtText(tallied->doubts, tallied->audit.slip));
}

} // namespace lorvane
