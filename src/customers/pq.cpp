#include "customers/pq.h"

#include "customers/server_address.h"
#include "platform/socket_wait.h"

#include <libpq-fe.h>

#include <cstring>
#include <system_error>
#include <thread>

namespace lorvane::pq {

Error::Error(std::string sqlstate, const std::string& message)
    : std::runtime_error(message)
    , m_sqlstate(std::move(sqlstate))
{
}

namespace {

// libpq's messages end with a line break; the reports add their own.
std::string trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid TextOid = 25;

std::uint64_t bigEndian(const char* bytes, int length)
{
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool succeeded(const pg_result* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

using OwnedResult = std::unique_ptr<pg_result, decltype(&PQclear)>;

std::string silentFor(std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count();
    std::string seconds = std::to_string(ms / 1000);
    if (ms % 1000 != 0)
        seconds += "." + std::to_string(ms % 1000 / 100);
    return "服务器超过 " + seconds + " 秒没有回答（可能已经停住），连接已经断开";
}

} // namespace

Result::Result(pg_result* result)
    : m_result(result)
{
}

Result::~Result()
{
    PQclear(m_result);
}

Result::Result(Result&& other) noexcept
    : m_result(other.m_result)
{
    other.m_result = nullptr;
}

int Result::rows() const
{
    return PQntuples(m_result);
}

int Result::columns() const
{
    return PQnfields(m_result);
}

bool Result::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

std::string_view Result::bytes(int row, int column) const
{
    if (PQgetisnull(m_result, row, column))
        return {};
    return std::string_view(
        PQgetvalue(m_result, row, column), static_cast<std::size_t>(PQgetlength(m_result, row, column)));
}

std::int64_t Result::integer(int row, int column) const
{
    if (PQgetisnull(m_result, row, column))
        return 0;
    const int length = PQgetlength(m_result, row, column);
    const std::uint64_t raw = bigEndian(PQgetvalue(m_result, row, column), length);
    switch (length) {
    case 2:
        return static_cast<std::int16_t>(raw);
    case 4:
        return static_cast<std::int32_t>(raw);
    default:
        return static_cast<std::int64_t>(raw);
    }
}

std::int64_t Result::changed() const
{
    const char* count = PQcmdTuples(m_result);
    return count && *count ? std::stoll(count) : 0;
}

Connection::Connection(const std::string& conninfo, std::chrono::milliseconds answerTimeout)
    : m_conn(PQconnectdb(conninfo.c_str()))
    , m_answerTimeout(answerTimeout)
{
    if (!m_conn)
        throw Error("", "out of memory");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string message = trimmed(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error("", message);
    }
    m_backendPid = PQbackendPID(m_conn);
    // The server's notices and warnings are no news to the bookmaker, and libpq would write them
    // on standard error, among the tool's own lines.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // Nothing is written blocking either: a server that has stopped reading would otherwise hold
    // the program in a write of a long slip once the buffers between them are full.
    if (PQsetnonblocking(m_conn, 1) != 0) {
        const std::string message = trimmed(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error("", message);
    }
}

Connection::~Connection()
{
    PQfinish(m_conn);
}

bool Connection::isGood() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void Connection::requireOpen() const
{
    if (!m_conn)
        throw Error(ServerSilent, "与服务器的连接已经断开");
}

void Connection::linkFailed()
{
    throw Error(isGood() ? "" : "08006", trimmed(PQerrorMessage(m_conn)));
}

void Connection::giveUp()
{
    if (PGcancel* cancel = PQgetCancel(m_conn)) {
        // The server is asked to cancel the statement, so that it lets go of its locks as soon as
        // it runs again. The request is made on a thread of its own and not waited for: it
        // connects to the server anew and then waits for the server to close that connection,
        // which a server that has stopped may never do.
        try {
            std::thread([cancel] {
                char reason[256];
                PQcancel(cancel, reason, sizeof reason);
                PQfreeCancel(cancel);
            }).detach();
        } catch (const std::system_error&) {
            PQfreeCancel(cancel);
        }
    }
    // Closed, so that nothing waits on it again; the server ends the session, and rolls back
    // whatever it had begun, when it notices.
    PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    throw Error(ServerSilent, silentFor(m_answerTimeout));
}

void Connection::await(bool write)
{
    using Clock = std::chrono::steady_clock;
    // Over TLS (or GSSAPI encryption) libpq may hold bytes it has decrypted but not yet handed
    // on, which the socket no longer shows: a wait on the socket alone could then outlast an answer
    // that has arrived. There the wait is cut into short slices, after each of which the caller
    // reads again; only the socket being ready counts as the server being heard.
    const bool sliced = PQsslInUse(m_conn) || PQgssEncInUse(m_conn);
    constexpr std::chrono::milliseconds Slice(100);
    const bool forEver = m_answerTimeout.count() <= 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_lastHeard + m_answerTimeout - Clock::now());
    if (!forEver && left.count() <= 0)
        giveUp();
    std::chrono::milliseconds wait = forEver ? std::chrono::milliseconds(-1) : left;
    if (sliced && (forEver || wait > Slice))
        wait = Slice;
    switch (waitForSocket(PQsocket(m_conn), true, write, wait)) {
    case SocketWait::Ready:
        m_lastHeard = Clock::now();
        return;
    case SocketWait::TimedOut:
        if (sliced && (forEver || wait < left))
            return;
        giveUp();
    case SocketWait::Failed:
        break;
    }
    PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    throw Error("08006", "无法等待服务器的回答");
}

void Connection::flush()
{
    for (;;) {
        const int left = PQflush(m_conn);
        if (left == 0)
            return;
        if (left < 0)
            linkFailed();
        await(true);
        // What the server says meanwhile is read, so that neither side waits on a full buffer.
        if (!PQconsumeInput(m_conn))
            linkFailed();
    }
}

pg_result* Connection::nextResult()
{
    while (PQisBusy(m_conn)) {
        await(false);
        // A link that broke is no longer busy: its error comes as the result below.
        if (!PQconsumeInput(m_conn) && PQisBusy(m_conn))
            linkFailed();
    }
    return PQgetResult(m_conn);
}

pg_result* Connection::exchange(int queued)
{
    if (!queued)
        linkFailed();
    m_lastHeard = std::chrono::steady_clock::now();
    flush();
    // Every result is read, or the connection would stay busy; as libpq's own PQexec does, the
    // answer is the last, or the failure that ended the statements.
    OwnedResult kept(nullptr, PQclear);
    while (pg_result* result = nextResult()) {
        OwnedResult next(result, PQclear);
        if (!kept || succeeded(kept.get()))
            kept = std::move(next);
    }
    return kept.release();
}

Result Connection::check(pg_result* result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return Result(result);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? std::string(primary) : trimmed(PQerrorMessage(m_conn));
    std::string sqlstate = state ? state : "";
    PQclear(result);
    // A broken link leaves no SQLSTATE; it is said as the connection fault it is.
    if (sqlstate.empty() && !isGood())
        sqlstate = "08006";
    throw Error(std::move(sqlstate), message);
}

void Connection::execute(const char* sql)
{
    requireOpen();
    check(exchange(PQsendQuery(m_conn, sql)));
}

Result Connection::run(const std::string& sql, std::initializer_list<Param> params)
{
    return run(sql, std::vector<Param>(params));
}

Result Connection::run(const std::string& sql, const std::vector<Param>& params)
{
    requireOpen();
    const int count = static_cast<int>(params.size());
    std::vector<Oid> types(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size());
    std::vector<int> formats(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Param& param = params[i];
        types[i] = param.kind() == Param::Kind::Bytes ? ByteaOid
            : param.kind() == Param::Kind::Number     ? Int8Oid
                                                      : TextOid;
        // An empty value is still a value, never NULL: libpq takes a null pointer for NULL.
        values[i] = param.bytes().empty() ? "" : param.data();
        lengths[i] = static_cast<int>(param.bytes().size());
        formats[i] = param.kind() == Param::Kind::Bytes ? 1 : 0;
    }
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        std::string name = "s" + std::to_string(m_prepared.size() + 1);
        check(exchange(PQsendPrepare(m_conn, name.c_str(), sql.c_str(), count, types.data())));
        found = m_prepared.emplace(sql, std::move(name)).first;
    }
    return check(exchange(PQsendQueryPrepared(
        m_conn, found->second.c_str(), count, values.data(), lengths.data(), formats.data(), 1)));
}

int Connection::takeNotifications()
{
    requireOpen();
    if (!PQconsumeInput(m_conn))
        throw Error(isGood() ? "" : "08006", trimmed(PQerrorMessage(m_conn)));
    const int own = PQbackendPID(m_conn);
    int count = 0;
    while (PGnotify* notification = PQnotifies(m_conn)) {
        if (notification->be_pid != own)
            ++count;
        PQfreemem(notification);
    }
    return count;
}

Transaction::Transaction(Connection& connection, const char* begin)
    : m_connection(connection)
{
    m_connection.execute(begin);
}

Transaction::~Transaction()
{
    if (m_done || !m_connection.isGood())
        return;
    // A rollback that fails leaves nothing behind either: the server drops an open transaction
    // with the connection.
    try {
        m_connection.execute("ROLLBACK");
    } catch (const std::exception&) {
    }
}

void Transaction::commit()
{
    m_done = true;
    m_connection.execute("COMMIT");
}

std::string describeServer(const std::string& conninfo)
{
    // Read by the program's own reader: libpq's would quote a text it cannot read, password too.
    const ReadAddress read = readServerAddress(conninfo);
    return read.address ? read.address->description() : std::string("postgresql://");
}

} // namespace lorvane::pq
