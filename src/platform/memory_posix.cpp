#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace lorvane {

void adviseLargeBuffer(void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer can be backed so.
    constexpr std::uintptr_t LargePage = 2u << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + LargePage - 1) & ~(LargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(LargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace lorvane
