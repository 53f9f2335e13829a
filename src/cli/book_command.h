#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

// `lorvane book ...`: reads the customer book without changing it, or copies a whole book between
// a file and a server (`copy`); returns the exit code.
int runBookCommand(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace lorvane
