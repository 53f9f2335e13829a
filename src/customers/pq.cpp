#include "customers/pq.h"

#include "customers/server_address.h"

#include <libpq-fe.h>

#include <cstring>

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

Connection::Connection(const std::string& conninfo)
    : m_conn(PQconnectdb(conninfo.c_str()))
{
    if (!m_conn)
        throw Error("", "out of memory");
    if (PQstatus(m_conn) != CONNECTION_OK) {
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
    return PQstatus(m_conn) == CONNECTION_OK;
}

int Connection::backendPid() const
{
    return PQbackendPID(m_conn);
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
    check(PQexec(m_conn, sql));
}

Result Connection::run(const std::string& sql, std::initializer_list<Param> params)
{
    return run(sql, std::vector<Param>(params));
}

Result Connection::run(const std::string& sql, const std::vector<Param>& params)
{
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
        check(PQprepare(m_conn, name.c_str(), sql.c_str(), count, types.data()));
        found = m_prepared.emplace(sql, std::move(name)).first;
    }
    return check(PQexecPrepared(
        m_conn, found->second.c_str(), count, values.data(), lengths.data(), formats.data(), 1));
}

int Connection::takeNotifications()
{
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
    if (m_done)
        return;
    // A rollback that fails leaves nothing behind either: the server drops an open transaction
    // with the connection.
    PQclear(PQexec(m_connection.handle(), "ROLLBACK"));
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
