#pragma once

// A thin owner of the libpq handles, as customers/sqlite.h is of SQLite's. Every statement is
// fixed text with numbered parameters ($1, $2, ...), prepared once per connection; every value from
// outside travels as a parameter, never inside the text. Results come back in binary form, so a
// bytea column reads as its bytes and an integer column as its number, with nothing converted.
// Every call that can fail throws `pq::Error`, carrying the server's SQLSTATE; the store above
// catches it.
//
// Statements are sent without blocking and their answers awaited on the socket for a limited time
// (platform/socket_wait.h): a server process that stops in the middle of a statement while its
// machine still acknowledges every packet is caught by neither the server's statement timeout (it
// is not running the statement) nor TCP keepalives (its kernel answers them), so only a deadline
// of the program's own ends the wait.

#include "text/text.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace lorvane::pq {

class Error : public std::runtime_error {
public:
    // `sqlstate` is the five-character code the server gave; empty when the failure was the
    // connection's own (the server unreachable, the link broken).
    Error(std::string sqlstate, const std::string& message);
    const std::string& sqlstate() const { return m_sqlstate; }
    // The first two characters: "40" a transaction rolled back (deadlock, serialization), "55" a
    // lock not available, "08" a connection fault, and so on.
    std::string_view sqlClass() const { return std::string_view(m_sqlstate).substr(0, 2); }

private:
    std::string m_sqlstate;
};

// A parameter: bytes sent as they are (bytea), a number, or an ASCII text for a text column
// (both sent as their own copy of the text).
class Param {
public:
    enum class Kind { Bytes, Number, Text };

    Param(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    Param(const std::string& bytes)
        : m_bytes(bytes)
    {
    }
    // The book keeps its texts as the program holds them, GBK bytes in a bytea.
    Param(const Text& gbk)
        : m_bytes(gbk.view())
    {
    }
    Param(std::int64_t number)
        : m_owned(std::to_string(number))
        , m_kind(Kind::Number)
    {
    }
    static Param text(std::string text)
    {
        Param param{std::string_view()};
        param.m_owned = std::move(text);
        param.m_kind = Kind::Text;
        return param;
    }

    std::string_view bytes() const { return m_kind == Kind::Bytes ? m_bytes : std::string_view(m_owned); }
    // Where the bytes start; a number or a text is terminated, as libpq reads those.
    const char* data() const { return m_kind == Kind::Bytes ? m_bytes.data() : m_owned.c_str(); }
    Kind kind() const { return m_kind; }

private:
    std::string_view m_bytes;
    std::string m_owned;
    Kind m_kind = Kind::Bytes;
};

class Result {
public:
    explicit Result(pg_result* result);
    ~Result();
    Result(Result&& other) noexcept;
    Result& operator=(Result&&) = delete;
    Result(const Result&) = delete;

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    // The value's bytes as the server sent them (a bytea or text column's bytes); NULL reads as
    // empty. Valid while the result lives.
    std::string_view bytes(int row, int column) const;
    // An integer column (int2, int4 or int8) in binary form.
    std::int64_t integer(int row, int column) const;
    // Rows an INSERT, UPDATE or DELETE changed.
    std::int64_t changed() const;

private:
    pg_result* m_result;
};

// The SQLSTATE of a connection given up because the server stayed silent past its deadline: a
// connection fault (class 08), as a broken link is.
inline constexpr const char* ServerSilent = "08006";

class Connection {
public:
    // `conninfo` is libpq's "key=value ..." text or a "postgresql://" URI. Throws when the server
    // cannot be reached or refuses (libpq's connect_timeout bounds that wait).
    //
    // `answerTimeout`: how long the server may stay silent while an answer is awaited (each byte it
    // sends starts the time again). Past it the statement is cancelled, the connection closed and
    // pq::Error thrown with `ServerSilent`; the connection is then no longer good. Zero or less
    // waits for ever.
    explicit Connection(
        const std::string& conninfo, std::chrono::milliseconds answerTimeout = std::chrono::milliseconds::zero());
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Null once the connection was given up.
    pg_conn* handle() const { return m_conn; }
    // False once the link is broken or given up: a later statement cannot succeed on this
    // connection.
    bool isGood() const;
    // The server process of this connection; still known after the connection was given up, so
    // that what it was doing can be looked after.
    int backendPid() const { return m_backendPid; }

    // Runs fixed SQL text without parameters (several statements allowed). Never for values from
    // outside.
    void execute(const char* sql);
    // Runs a statement with its parameters, prepared on first use; the rows in binary form.
    Result run(const std::string& sql, std::initializer_list<Param> params = {});
    Result run(const std::string& sql, const std::vector<Param>& params);

    // Reads what the server sent meanwhile and counts the notifications from other connections.
    int takeNotifications();

private:
    Result check(pg_result* result);
    // Throws when the connection was given up.
    void requireOpen() const;
    // After a statement was queued (`queued` is libpq's answer): writes it out and collects its
    // answer, the first failure among its results or else the last result.
    pg_result* exchange(int queued);
    void flush();
    // The next result of the statement, null when there is none left.
    pg_result* nextResult();
    // Waits on the socket until it is ready, or for a short slice where libpq may hold bytes the
    // socket does not show; past the deadline (answerTimeout since the statement was sent or the
    // server was last heard), gives up.
    void await(bool write);
    [[noreturn]] void giveUp();
    [[noreturn]] void linkFailed();

    pg_conn* m_conn = nullptr;
    std::chrono::milliseconds m_answerTimeout;
    std::chrono::steady_clock::time_point m_lastHeard;
    int m_backendPid = 0;
    std::unordered_map<std::string, std::string> m_prepared; // statement text -> name
};

// One explicit transaction: BEGIN in the constructor, rolled back by the destructor unless
// committed.
class Transaction {
public:
    // `begin` is the fixed statement that opens it.
    explicit Transaction(Connection& connection, const char* begin = "BEGIN");
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_done = false;
};

// The parts of a conninfo or URI that say where the book is, without a password:
// "postgresql://user@host:port/db". Parts libpq would take from its defaults are left out.
std::string describeServer(const std::string& conninfo);

} // namespace lorvane::pq
