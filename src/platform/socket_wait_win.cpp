#include "platform/socket_wait.h"

#include <winsock2.h>

#include <algorithm>

namespace lorvane {

// select rather than WSAPoll: WSAPoll of older Windows versions does not report a connection that
// failed, and one socket is far below select's limit.
SocketWait waitForSocket(std::intptr_t socket, bool read, bool write, std::chrono::milliseconds timeout)
{
    const auto handle = static_cast<SOCKET>(socket);
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    if (read)
        FD_SET(handle, &readable);
    if (write)
        FD_SET(handle, &writable);
    FD_SET(handle, &failed);
    timeval limit{};
    const bool forEver = timeout.count() < 0;
    if (!forEver) {
        const std::int64_t ms = std::min<std::int64_t>(timeout.count(), std::int64_t(1) << 30);
        limit.tv_sec = static_cast<long>(ms / 1000);
        limit.tv_usec = static_cast<long>((ms % 1000) * 1000);
    }
    // Windows' select is not interrupted by signals; the first argument is ignored there.
    const int ready = ::select(0, &readable, &writable, &failed, forEver ? nullptr : &limit);
    if (ready == SOCKET_ERROR)
        return SocketWait::Failed;
    return ready == 0 ? SocketWait::TimedOut : SocketWait::Ready;
}

} // namespace lorvane
