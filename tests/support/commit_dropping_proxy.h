#pragma once

// A proxy in front of the test server's Unix socket, for the moment a connection breaks or stalls
// around COMMIT. It listens on the loopback interface, or on a Unix socket in a folder of its own
// (a socket folder is reached without TLS, as the window reaches one), forwards bytes both ways and
// reads the client's messages (the client connects without TLS, or there would be nothing to
// read). Armed, it acts once on the next transaction that wrote (the book notifies the others in
// every write, so a NOTIFY comes before its COMMIT on the same connection):
// - Drop::AfterCommit: the COMMIT goes to the server, the server's answer is read up to its
//   ReadyForQuery and thrown away, and the client's connection is dropped. The change is stored;
//   the client never hears so.
// - Drop::BeforeCommit: the client's connection is dropped and the COMMIT never sent; the server
//   rolls the transaction back when its side goes.
// - Stall::BeforeNotify, Stall::BeforeCommit: that statement and whatever follows it are held, and
//   nothing more goes either way, while both connections stay open, as with a server process that
//   stopped in the middle of a statement on a machine that still acknowledges every packet.
// - Stall::AfterCommit: the COMMIT goes to the server, and its answer, and everything after, are
//   held the same way.
// release() lets a stalled link go on: what it held reaches the server, as a stopped server
// process carries out what it had read when it runs again. Every connection after the one it acted
// on is forwarded plainly. Linux only (poll, Unix sockets).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lorvane::test {

class CommitDroppingProxy {
public:
    enum class Drop { AfterCommit, BeforeCommit };
    enum class Stall { BeforeNotify, BeforeCommit, AfterCommit };

    // `socketPath`: the server's socket, "<folder>/.s.PGSQL.<port>". Listens on the loopback
    // interface, on port().
    explicit CommitDroppingProxy(std::string socketPath)
        : m_socketPath(std::move(socketPath))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("the proxy cannot listen on the loopback interface");
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    // Listens on a Unix socket in `folder` as a server with `port` would ("<folder>/.s.PGSQL.<port>"),
    // so that the folder is the host a client names.
    CommitDroppingProxy(std::string socketPath, const std::string& folder, int port)
        : m_socketPath(std::move(socketPath))
        , m_port(port)
    {
        m_listenPath = folder + "/.s.PGSQL." + std::to_string(port);
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_listenPath.size() >= sizeof address.sun_path)
            throw std::runtime_error("the proxy's socket path is too long");
        std::strncpy(address.sun_path, m_listenPath.c_str(), sizeof address.sun_path - 1);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0)
            throw std::runtime_error("the proxy cannot listen in " + folder);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~CommitDroppingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& link : m_links)
            link.join();
        if (!m_listenPath.empty())
            ::unlink(m_listenPath.c_str());
    }
    CommitDroppingProxy(const CommitDroppingProxy&) = delete;
    CommitDroppingProxy& operator=(const CommitDroppingProxy&) = delete;

    int port() const { return m_port; }
    // Acts on the next transaction that wrote, of any connection, once.
    void arm(Drop drop) { m_armed = drop == Drop::AfterCommit ? Act::DropAfterCommit : Act::DropBeforeCommit; }
    void arm(Stall stall)
    {
        m_armed = stall == Stall::BeforeNotify ? Act::StallBeforeNotify
            : stall == Stall::BeforeCommit     ? Act::StallBeforeCommit
                                               : Act::StallAfterCommit;
    }
    // How many times it acted.
    int fired() const { return m_fired; }
    // Whether a link is stalled now.
    bool stalled() const { return m_stalledLinks > 0; }
    // Lets every stalled link go on and returns once each has: what it held is sent to the server
    // (which carries it out when it still can), then the link goes on forwarding; one whose client
    // has gone meanwhile reads the server's answer up to its ReadyForQuery and ends.
    void release()
    {
        m_releasing = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_stalledLinks > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_releasing = false;
    }

private:
    enum class Act { None, DropAfterCommit, DropBeforeCommit, StallBeforeNotify, StallBeforeCommit, StallAfterCommit };

    void acceptLoop()
    {
        while (!m_stopping) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_links.emplace_back([this, client] { forward(client); });
        }
    }

    int connectServer() const
    {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socketPath.c_str(), sizeof address.sun_path - 1);
        if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return server;
        if (server >= 0)
            ::close(server);
        return -1;
    }

    static bool sendAll(int socket, const char* bytes, std::size_t size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    static std::uint32_t bigEndian(const char* bytes)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes);
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    }

    // Reads the server's messages until its ReadyForQuery, throwing them away.
    static void swallowAnswer(int server)
    {
        std::string pending;
        char chunk[4096];
        for (;;) {
            while (pending.size() >= 5) {
                const std::size_t size = 1 + bigEndian(pending.data() + 1);
                if (pending.size() < size)
                    break;
                if (pending[0] == 'Z')
                    return;
                pending.erase(0, size);
            }
            pollfd waiting{server, POLLIN, 0};
            if (::poll(&waiting, 1, 5000) <= 0)
                return;
            const ssize_t got = ::recv(server, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            pending.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Held still: neither side hears anything until release() (or the proxy's end). Returns
    // whether the link goes on.
    bool stall(int client, int server, const std::string& held)
    {
        ++m_stalledLinks;
        while (!m_stopping && !m_releasing)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (m_stopping) {
            --m_stalledLinks;
            return false;
        }
        // Whether the client has gone meanwhile: what it sent since (its goodbye) is not passed on.
        bool gone = false;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                continue;
            gone = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        const bool sent = sendAll(server, held.data(), held.size());
        if (gone && sent)
            swallowAnswer(server);
        --m_stalledLinks;
        return !gone && sent;
    }

    void forward(int client)
    {
        const int server = connectServer();
        if (server < 0) {
            ::close(client);
            return;
        }
        std::string fromClient; // bytes not yet forwarded: an incomplete message
        bool started = false; // past the startup message, whose first byte is no type
        bool wrote = false; // a NOTIFY since the last COMMIT
        char chunk[8192];
        while (!m_stopping) {
            pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(both, 2, 100) <= 0)
                continue;
            if (both[1].revents != 0) {
                const ssize_t got = ::recv(server, chunk, sizeof chunk, 0);
                if (got <= 0 || !sendAll(client, chunk, static_cast<std::size_t>(got)))
                    break;
            }
            if (both[0].revents == 0)
                continue;
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            fromClient.append(chunk, static_cast<std::size_t>(got));
            bool ended = false;
            for (;;) {
                const std::size_t head = started ? 5 : 4;
                if (fromClient.size() < head)
                    break;
                const std::size_t size = (started ? 1 : 0) + bigEndian(fromClient.data() + (started ? 1 : 0));
                if (fromClient.size() < size)
                    break;
                if (!started) {
                    // An encryption request is answered with one byte and followed by the startup.
                    const std::uint32_t code = size >= 8 ? bigEndian(fromClient.data() + 4) : 0;
                    started = code != 80877103 && code != 80877104;
                }
                const bool query = started && fromClient[0] == 'Q' && size > 11;
                const bool notify = query && strncasecmp(fromClient.data() + 5, "NOTIFY", 6) == 0;
                const bool commit = query && strncasecmp(fromClient.data() + 5, "COMMIT", 6) == 0;
                Act act = Act::None;
                if (notify && m_armed == Act::StallBeforeNotify)
                    act = m_armed.exchange(Act::None);
                else if (commit && wrote && m_armed != Act::StallBeforeNotify)
                    act = m_armed.exchange(Act::None);
                if (notify)
                    wrote = true;
                if (commit)
                    wrote = false;
                if (act != Act::None)
                    ++m_fired;
                if (act == Act::DropBeforeCommit) {
                    ended = true;
                } else if (act == Act::StallBeforeNotify || act == Act::StallBeforeCommit) {
                    ended = !stall(client, server, fromClient);
                    fromClient.clear();
                    break;
                } else if (!sendAll(server, fromClient.data(), size)) {
                    ended = true;
                } else if (act == Act::DropAfterCommit) {
                    swallowAnswer(server);
                    ended = true;
                } else if (act == Act::StallAfterCommit) {
                    ended = !stall(client, server, fromClient.substr(size));
                    fromClient.clear();
                    break;
                }
                fromClient.erase(0, size);
                if (ended)
                    break;
            }
            if (ended)
                break;
        }
        ::close(client);
        ::close(server);
    }

    std::string m_socketPath;
    std::string m_listenPath; // the Unix socket listened on, if any
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<Act> m_armed{Act::None};
    std::atomic<int> m_fired{0};
    std::atomic<int> m_stalledLinks{0};
    std::atomic<bool> m_releasing{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_links;
};

// The test server's socket and a conninfo reaching `database` through a proxy on `port` (no TLS:
// the proxy reads the messages).
inline std::string serverSocketPath(const std::string& serverConninfo)
{
    std::string host;
    std::string port = "5432";
    std::size_t at = 0;
    while (at < serverConninfo.size()) {
        const std::size_t end = std::min(serverConninfo.find(' ', at), serverConninfo.size());
        const std::string pair = serverConninfo.substr(at, end - at);
        at = end + 1;
        if (pair.rfind("host=", 0) == 0)
            host = pair.substr(5);
        else if (pair.rfind("port=", 0) == 0)
            port = pair.substr(5);
    }
    return host + "/.s.PGSQL." + port;
}

} // namespace lorvane::test
