#pragma once

// A proxy on the loopback interface in front of the test server's Unix socket, for the moment a
// connection breaks around COMMIT. It forwards bytes both ways and reads the client's messages
// (the client connects without TLS, or there would be nothing to read); armed, it acts on the next
// COMMIT that ends a transaction that wrote (the book notifies the others in every write, so a
// NOTIFY came before it on the same connection):
// - AfterCommit: the COMMIT goes to the server, the server's answer is read up to its
//   ReadyForQuery and thrown away, and the client's connection is dropped. The change is stored;
//   the client never hears so.
// - BeforeCommit: the client's connection is dropped and the COMMIT never sent; the server rolls
//   the transaction back when its side goes.
// Every connection after that is forwarded plainly. Linux only (poll, Unix sockets).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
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
    enum class Drop { None, AfterCommit, BeforeCommit };

    // `socketPath`: the server's socket, "<folder>/.s.PGSQL.<port>".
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

    ~CommitDroppingProxy()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_acceptor.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::thread& link : m_links)
            link.join();
    }
    CommitDroppingProxy(const CommitDroppingProxy&) = delete;
    CommitDroppingProxy& operator=(const CommitDroppingProxy&) = delete;

    int port() const { return m_port; }
    // Acts on the next COMMIT of any connection, once.
    void arm(Drop drop) { m_armed = drop; }
    // How many times it acted.
    int fired() const { return m_fired; }

private:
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
            bool dropped = false;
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
                if (query && strncasecmp(fromClient.data() + 5, "NOTIFY", 6) == 0)
                    wrote = true;
                const bool commit = query && strncasecmp(fromClient.data() + 5, "COMMIT", 6) == 0;
                const Drop armed = commit && wrote ? m_armed.exchange(Drop::None) : Drop::None;
                if (commit)
                    wrote = false;
                if (armed == Drop::BeforeCommit) {
                    dropped = true;
                } else if (!sendAll(server, fromClient.data(), size)) {
                    dropped = true;
                } else if (armed == Drop::AfterCommit) {
                    swallowAnswer(server);
                    dropped = true;
                }
                if (armed != Drop::None)
                    ++m_fired;
                fromClient.erase(0, size);
                if (dropped)
                    break;
            }
            if (dropped)
                break;
        }
        ::close(client);
        ::close(server);
    }

    std::string m_socketPath;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<Drop> m_armed{Drop::None};
    std::atomic<int> m_fired{0};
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
