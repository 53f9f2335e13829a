#include "platform/console.h"

namespace lorvane {

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void useBinaryStandardStreams()
{
    // The streams of this system never translate.
}

} // namespace lorvane
