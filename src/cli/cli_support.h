#pragma once

// What the subcommands of the tool share: UTF-8 messages on standard error, the board file
// format, and reading a whole input.

#include "interaction/prompter.h"
#include "board/bet_ledger.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::cli {

// The tool speaks UTF-8 on both streams; messages go out as "<title>：<text>", one a line.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::FILE* err)
        : m_err(err)
    {
    }
    MessageAnswer message(MessageIcon, const Text& title, const Text& text, MessageButtons buttons) override;
    // Nobody answers a script: the default button.
    std::size_t choose(MessageIcon, const Text& title, const Text& text, const TextList& buttons,
        std::size_t defaultButton, std::size_t escapeButton) override;

private:
    std::FILE* m_err;
};

// Board lines are "NN=text" in UTF-8, as the tool prints them; any other line (the total line
// included) is not an entry and is passed over, so the output of one run can seed the next.
BetLedger parseBoard(const std::string& content);

// The 49 lines "NN=<entry>" and "合计：<total>", UTF-8 with LF.
std::string boardText(const BetLedger& ledger);

// The bytes of a file, or of `in` when the path is empty or "-". On failure the reason is written
// to `err` as "lorvane <command>: cannot read <what> ..." and nothing is returned.
std::optional<std::string> readInput(
    const std::string& path, std::FILE* in, std::FILE* err, const char* command, const char* what);

// A long option as given: "--name=value", or "--name" with its value in the next argument.
struct LongOption {
    std::string name;
    std::optional<std::string> value; // given after "="
};

// The option an argument starts, or nothing when it is no long option ("-", "--", a file name).
std::optional<LongOption> longOption(const std::string& arg);

// The option's value: the one after "=", or else the next argument, which is then used up.
// Nothing when neither is there.
std::optional<std::string> optionValue(
    const LongOption& option, const std::vector<std::string>& args, std::size_t& i);

// Writes all of `text` to `out` and flushes it. Returns the exit code: 0, or 1 after telling `err`
// "lorvane <command>: cannot write to standard output: <reason>" when any of it was lost (a full
// disk, a closed standard output), so that no script takes output that went nowhere for a result.
[[nodiscard]] int writeResult(std::FILE* out, std::FILE* err, const char* command, const std::string& text);

// Closes standard output once the command is done, so that what is still buffered is written now,
// while a failure can still change the exit code: `code` unless it is 0 and the close failed,
// then 1, told to standard error. `command` may be empty for the tool itself.
[[nodiscard]] int closeStandardOutput(int code, const char* command);

// Slip text (GBK) on one line of the tool's output, UTF-8: every line break (CR LF, CR or LF)
// becomes "⏎".
std::string oneLine(std::string_view gbk);

} // namespace lorvane::cli
