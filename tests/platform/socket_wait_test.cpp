/*
 * Checks waitForSocket on a real connected pair, with one end waited on and the other played by
 * the test. The peer stays silent, sends a byte or closes, and the result has to be TimedOut or
 * Ready accordingly. The pair owns both ends and closes them when it goes out of scope, so a
 * thread that uses it must be joined first.
 */
#include "platform/socket_wait.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <thread>

namespace lorvane {
namespace {

using namespace std::chrono_literals;

// Two connected sockets: a pair of the system's own, or on Windows a loopback connection.
class SocketPair {
public:
    SocketPair()
    {
#ifdef _WIN32
        // Winsock refuses every socket call until it has been started.
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The port stays 0, so the system picks a free one; getsockname then reads it back for the
        // connect.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const SOCKET mine = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ::connect(mine, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Connecting before accepting works on a single thread because the listening socket's
        // queue completes the connection.
        const SOCKET peer = ::accept(listener, nullptr, nullptr);
        ::closesocket(listener);
        m_mine = static_cast<std::intptr_t>(mine);
        m_peer = static_cast<std::intptr_t>(peer);
#else
        int pair[2] = {-1, -1};
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        m_mine = pair[0];
        m_peer = pair[1];
#endif
    }
    ~SocketPair()
    {
        close(m_mine);
        // After an earlier closePeer the member is -1 and this does nothing. Closing the old
        // number twice could hit an unrelated socket that has since been given it.
        closePeer();
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    std::intptr_t mine() const
    {
        return m_mine;
    }
    void sendFromPeer() const
    {
        ::send(static_cast<decltype(socketOf(0))>(m_peer), "x", 1, 0);
    }
    void closePeer()
    {
        close(m_peer);
        m_peer = -1;
    }

private:
#ifdef _WIN32
    static SOCKET socketOf(std::intptr_t socket)
    {
        return static_cast<SOCKET>(socket);
    }
    static void close(std::intptr_t socket)
    {
        if (socket != -1)
            ::closesocket(socketOf(socket));
    }
#else
    static int socketOf(std::intptr_t socket)
    {
        return static_cast<int>(socket);
    }
    static void close(std::intptr_t socket)
    {
        if (socket != -1)
            ::close(socketOf(socket));
    }
#endif

    // Wide enough for a Windows SOCKET as well as a POSIX descriptor; -1 means there is nothing to
    // close.
    std::intptr_t m_mine = -1;
    std::intptr_t m_peer = -1;
};

// A peer that says nothing is waited for no longer than asked, and not less.
TEST(SocketWaitTest, ASilentPeerTimesOutAfterTheWait)
{
    const SocketPair pair;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForSocket(pair.mine(), true, false, 300ms), SocketWait::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // A wait of zero looks once and returns.
    EXPECT_EQ(waitForSocket(pair.mine(), true, false, 0ms), SocketWait::TimedOut);
}

// What the peer sent, its closing, and room to write each end the wait at once; a wait without a
// limit ends when the peer speaks.
TEST(SocketWaitTest, APeerThatSpeaksOrGoesEndsTheWait)
{
    {
        const SocketPair pair;
        EXPECT_EQ(waitForSocket(pair.mine(), false, true, 0ms), SocketWait::Ready);
        // Nothing has arrived to read, so room to write alone must be enough when both are asked
        // for.
        EXPECT_EQ(waitForSocket(pair.mine(), true, true, 0ms), SocketWait::Ready);
        pair.sendFromPeer();
        EXPECT_EQ(waitForSocket(pair.mine(), true, false, 5s), SocketWait::Ready);
    }
    {
        SocketPair pair;
        pair.closePeer();
        // The closed connection makes the socket readable, with end of stream as what is read, so
        // this is Ready and not a timeout.
        EXPECT_EQ(waitForSocket(pair.mine(), true, false, 5s), SocketWait::Ready);
    }
    {
        const SocketPair pair;
        std::thread speaker([&] {
            std::this_thread::sleep_for(100ms);
            pair.sendFromPeer();
        });
        // A negative time means no limit. The speaker's delay lets this wait normally begin before
        // the byte arrives.
        EXPECT_EQ(waitForSocket(pair.mine(), true, false, std::chrono::milliseconds(-1)), SocketWait::Ready);
        // Must run before the block ends: the thread refers to the pair, and destroying an
        // unjoined thread ends the program.
        speaker.join();
    }
}

} // namespace
} // namespace lorvane
