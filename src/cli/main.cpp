#include "cli/book_command.h"
#include "cli/cli_support.h"
#include "cli/risk_command.h"
#include "cli/tally_command.h"
#include "platform/console.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using Command = int (*)(const std::vector<std::string>&, std::FILE*, std::FILE*, std::FILE*);

struct Subcommand {
    const char* name;
    Command run;
};

constexpr Subcommand Subcommands[] = {
    {"tally", lorvane::runTallyCommand},
    {"risk", lorvane::runRiskCommand},
    {"book", lorvane::runBookCommand},
};

} // namespace

int main(int argc, char** argv)
{
    // Slips and boards pass through as bytes, and every argument arrives as the user typed it.
    lorvane::useBinaryStandardStreams();
    const std::vector<std::string> args = lorvane::commandLineArguments(argc, argv);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
        return lorvane::cli::closeStandardOutput(
            lorvane::cli::writeResult(stdout, stderr, "", lorvane::usageText()), "");
    for (const Subcommand& command : Subcommands) {
        if (args.empty() || args[0] != command.name)
            continue;
        int code = 1;
        try {
            code = command.run(std::vector<std::string>(args.begin() + 1, args.end()), stdin, stdout, stderr);
        } catch (const std::exception& e) {
            // An exhausted memory ends the run with its reason, never silently.
            std::fprintf(stderr, "lorvane %s: %s\n", command.name, e.what());
        }
        return lorvane::cli::closeStandardOutput(code, command.name);
    }
    if (!args.empty())
        std::fprintf(stderr, "lorvane: unknown command '%s'\n\n", args[0].c_str());
    std::fputs(lorvane::usageText(), stderr);
    return 2;
}
