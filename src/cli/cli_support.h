#pragma once

// What the subcommands of the tool share: UTF-8 messages on standard error, the board file
// format, and reading a whole input.

#include "platform/interaction.h"
#include "tally/bet_ledger.h"

#include <cstdio>
#include <optional>
#include <string>

namespace lorvane::cli {

// The tool speaks UTF-8 on both streams; messages go out as "<title>：<text>", one a line.
class StreamPrompter : public Prompter {
public:
    explicit StreamPrompter(std::FILE* err)
        : m_err(err)
    {
    }
    MessageAnswer message(MessageIcon, const Text& title, const Text& text, MessageButtons buttons) override;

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

// Writes all of `text` and flushes.
void writeOut(std::FILE* out, const std::string& text);

} // namespace lorvane::cli
