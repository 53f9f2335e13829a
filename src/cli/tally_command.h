#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

// `lorvane tally ...`: returns the exit code; writes the board to `out` and messages to `err`.
int runTallyCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

// The usage text of the whole tool.
const char* usageText();

} // namespace lorvane
