#include "platform/memory.h"

namespace lorvane {

// Large pages need a privilege an ordinary user does not hold; the buffer stays as it is.
void adviseLargeBuffer(void*, std::size_t) { }

} // namespace lorvane
