#include "cli/risk_command.h"
#include "cli/book_command.h"
#include "cli/tally_command.h"

#include <cstdio>
#include <cstring>
#include <exception>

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
    if (argc >= 2
        && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
            || std::strcmp(argv[1], "help") == 0)) {
        std::fputs(lorvane::usageText(), stdout);
        return 0;
    }
    for (const Subcommand& command : Subcommands) {
        if (argc < 2 || std::strcmp(argv[1], command.name) != 0)
            continue;
        try {
            return command.run(std::vector<std::string>(argv + 2, argv + argc), stdin, stdout, stderr);
        } catch (const std::exception& e) {
            // A missing code page or an exhausted memory ends the run with its reason, never silently.
            std::fprintf(stderr, "lorvane %s: %s\n", command.name, e.what());
            return 1;
        }
    }
    if (argc >= 2)
        std::fprintf(stderr, "lorvane: unknown command '%s'\n\n", argv[1]);
    std::fputs(lorvane::usageText(), stderr);
    return 2;
}
