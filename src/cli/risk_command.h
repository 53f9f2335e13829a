#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

// `lorvane risk ...`: returns the exit code; writes the table or the report-up text to `out` and
// messages to `err`.
int runRiskCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace lorvane
