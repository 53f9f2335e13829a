#pragma once

#include <cstddef>

namespace lorvane {

// Tells the system that a large buffer about to be filled once should be backed by large pages
// where it offers them: tens of megabytes written afresh then cost a few page faults instead of
// thousands, which on a virtual machine is most of the time spent filling them. Only a hint; the
// buffer works the same without it.
void adviseLargeBuffer(void* data, std::size_t bytes);

} // namespace lorvane
