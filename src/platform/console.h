#pragma once

// The command-line tool's own process: its arguments and its standard streams.

#include <string>
#include <vector>

namespace lorvane {

// The program's arguments after its name, in UTF-8. On Windows they are read as the system holds
// them (UTF-16), so a Chinese argument arrives whole whatever the code page of the console.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Standard input, output and error carry bytes as they are: no CR added before LF, no CR LF
// folded, no end of input at a 0x1A byte.
void useBinaryStandardStreams();

} // namespace lorvane
