#include "cli/tally_command.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2
        && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
            || std::strcmp(argv[1], "help") == 0)) {
        std::fputs(lorvane::usageText(), stdout);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "tally") != 0) {
        if (argc >= 2)
            std::fprintf(stderr, "lorvane: unknown command '%s'\n\n", argv[1]);
        std::fputs(lorvane::usageText(), stderr);
        return 2;
    }
    return lorvane::runTallyCommand(std::vector<std::string>(argv + 2, argv + argc), stdin, stdout, stderr);
}
