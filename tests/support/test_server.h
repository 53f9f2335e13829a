#pragma once

// The PostgreSQL server the server-book tests run against: ./test.sh starts a private one and names
// it in LORVANE_TEST_PG (a libpq conninfo of "key=value" pairs). Each test gets a database of its
// own, made fresh and dropped after, so tests can run side by side on one server.

#include "customers/pq.h"
#include "customers/server_book.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include <unistd.h>

namespace lorvane::test {

inline std::optional<std::string> testServer()
{
    const char* conninfo = std::getenv("LORVANE_TEST_PG");
    if (!conninfo || !*conninfo)
        return std::nullopt;
    return std::string(conninfo);
}

inline constexpr const char* NoTestServer
    = "LORVANE_TEST_PG is not set: the server book is not tested (./test.sh starts a server and sets it)";

// Whether a test database gets the book's tables (`lorvane book init`) or starts empty.
enum class Tables { Made, None };

class TestDatabase {
public:
    // Needs testServer(); throws pq::Error when the server refuses. The book's tables are made in
    // it, as its owner makes them, unless `Tables::None`.
    explicit TestDatabase(Tables tables = Tables::Made)
        : m_server(testServer().value_or(""))
    {
        static std::atomic<int> counter{0};
        std::random_device seed;
        // Letters and digits only: the name is written into the statement, as a database name must be.
        m_name = "lorvane_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_"
            + std::to_string(seed() % 1000000);
        pq::Connection admin(m_server);
        admin.execute(("CREATE DATABASE " + m_name).c_str());
        if (tables == Tables::Made && !initialiseServerBook(conninfo()).ok())
            throw pq::Error("", "the test book's tables could not be made");
    }
    ~TestDatabase()
    {
        try {
            pq::Connection admin(m_server);
            admin.execute(("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)").c_str());
        } catch (const pq::Error&) {
            // The server run ends with the folder it lives in.
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The server's conninfo with this database; a later keyword wins in libpq's conninfo.
    std::string conninfo() const { return m_server + " dbname=" + m_name; }
    const std::string& name() const { return m_name; }
    // The same as a "postgresql://" URI, as a script names a server book. The server's conninfo is
    // the plain "key=value ..." that ./test.sh gives; the socket folder goes in as the host query.
    std::string uri() const
    {
        std::string user;
        std::string query;
        std::size_t at = 0;
        while (at < m_server.size()) {
            const std::size_t end = std::min(m_server.find(' ', at), m_server.size());
            const std::string pair = m_server.substr(at, end - at);
            at = end + 1;
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = pair.substr(0, equals);
            const std::string value = pair.substr(equals + 1);
            if (key == "user")
                user = value + "@";
            else if (key != "dbname")
                query += (query.empty() ? "?" : "&") + key + "=" + value;
        }
        return "postgresql://" + user + "/" + m_name + query;
    }

private:
    std::string m_server;
    std::string m_name;
};

} // namespace lorvane::test
