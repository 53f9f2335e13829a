#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lorvane {

// Whether `lorvane book ...` names one of the draw cycle's actions: close, pay, statement,
// balances, draws, undo-close.
bool isDrawAction(const std::vector<std::string>& args);
// Runs it: the draw closed, a payment recorded, a close taken back, or the statements, balances
// and draws printed as the 账目 window shows them; returns the exit code.
int runDrawCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace lorvane
