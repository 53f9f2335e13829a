#pragma once

// Waiting on a network connection's socket for a while and no longer: a peer whose machine still
// acknowledges every packet while the program behind it has stopped answering is never noticed by
// the system (keepalives and retransmission timeouts are answered by its kernel), so whoever waits
// for an answer says how long.

#include <chrono>
#include <cstdint>

namespace lorvane {

enum class SocketWait {
    Ready, // the socket can be read or written, as asked, or it has failed: the next call says which
    TimedOut,
    Failed, // the wait itself failed (not a socket, out of resources)
};

// Waits until `socket` can be read from (`read`) or written to (`write`), or `timeout` has passed;
// a negative timeout waits for ever. `socket` is the system's socket as the library that made it
// hands it out (a descriptor; on Windows a SOCKET). An error or a closed connection counts as
// ready, so that the read or write that follows reports it. A wait interrupted by a signal goes on
// for the time that is left.
SocketWait waitForSocket(std::intptr_t socket, bool read, bool write, std::chrono::milliseconds timeout);

} // namespace lorvane
