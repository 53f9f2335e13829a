/*
 * Waits with poll in a loop against a deadline fixed once on the steady clock, so an interrupted
 * wait does not start over and a change of the wall clock does not matter.
 */
#include "platform/socket_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace lorvane {

SocketWait waitForSocket(std::intptr_t socket, bool read, bool write, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const bool forEver = timeout.count() < 0;
    const Clock::time_point end
        = Clock::now() + (forEver ? Clock::duration::zero() : Clock::duration(timeout));
    pollfd waiting{};
    waiting.fd = static_cast<int>(socket);
    waiting.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    for (;;) {
        int left = -1;
        if (!forEver) {
            // Rounded up: 0.4 ms left becomes 1, where truncation would give 0 and end the wait
            // early.
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
            left = remaining.count() > 0
                ? static_cast<int>(std::min<std::int64_t>(remaining.count(), 1 << 30))
                : 0;
        }
        waiting.revents = 0;
        const int ready = ::poll(&waiting, 1, left);
        // poll reports errors and hang-ups unasked, and these count as Ready; POLLNVAL means the
        // descriptor is not open.
        if (ready > 0)
            return (waiting.revents & POLLNVAL) != 0 ? SocketWait::Failed : SocketWait::Ready;
        if (ready == 0)
            return SocketWait::TimedOut;
        if (errno != EINTR)
            return SocketWait::Failed;
    }
}

} // namespace lorvane
