#include "customers/sqlite.h"

#include "platform/files.h"

#include <sqlite3.h>

namespace lorvane::sqlite {

Error::Error(int code, const std::string& message)
    : std::runtime_error(message)
    , m_code(code)
{
}

namespace {

int openFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case OpenMode::Memory:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
    case OpenMode::ReadOnly:
        break;
    }
    return SQLITE_OPEN_READONLY;
}

// This SQLite reads a name starting with "file:" as a URI, and ":memory:" or the empty name as
// no file at all; a path that starts with a folder is always taken as the file it names. SQLite
// takes the name in UTF-8 on every system, as the program carries it.
std::string plainFileName(const std::string& path)
{
    if (path.empty() || isAbsolutePath(path))
        return path;
    return "./" + path;
}

} // namespace

Database::Database(const std::string& path, OpenMode mode)
{
    if (path.empty() && mode != OpenMode::Memory)
        throw Error(SQLITE_CANTOPEN, "no database file named");
    const std::string name = mode == OpenMode::Memory ? std::string(":memory:") : plainFileName(path);
    const int rc = sqlite3_open_v2(name.c_str(), &m_db, openFlags(mode), nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still hand out a connection object that must be closed.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(rc, message);
    }
}

Database::~Database()
{
    // close_v2 never fails for a valid handle: with statements left open it defers the close.
    sqlite3_close_v2(m_db);
}

void Database::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw Error(rc, sqlite3_errmsg(m_db));
}

void Database::execute(const char* sql)
{
    check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

void Database::setBusyTimeout(int milliseconds)
{
    check(sqlite3_busy_timeout(m_db, milliseconds));
}

std::int64_t Database::changes() const
{
    return sqlite3_changes64(m_db);
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool Database::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

Transaction::Transaction(Database& db, Kind kind)
    : m_db(db)
{
    db.execute(kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction()
{
    // A failed statement may already have ended the transaction (SQLite rolls back by itself
    // after some errors); a ROLLBACK then would only fail.
    if (!sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_db.execute("COMMIT");
}

Statement::Statement(Database& db, std::string_view sql)
    : m_db(db)
{
    db.check(sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr));
    if (!m_stmt)
        throw Error(SQLITE_MISUSE, "empty statement");
}

Statement::~Statement()
{
    // finalize only repeats the last step's error, which that step has already reported.
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, std::string_view text)
{
    // An empty view may carry no pointer at all, and a null pointer would bind NULL; the book
    // stores an empty value as a zero-length text.
    static const char empty[] = "";
    const char* bytes = text.data() ? text.data() : empty;
    m_db.check(sqlite3_bind_text64(m_stmt, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindBlob(int index, std::string_view bytes)
{
    // A zero-length blob, never NULL, for an empty value.
    static const char empty[] = "";
    const char* data = bytes.data() ? bytes.data() : empty;
    m_db.check(sqlite3_bind_blob64(m_stmt, index, data, bytes.size(), SQLITE_TRANSIENT));
}

void Statement::bind(int index, std::int64_t value)
{
    m_db.check(sqlite3_bind_int64(m_stmt, index, value));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The step's own code says what went wrong (busy, read-only, not a database); the message
    // is the connection's.
    throw Error(rc, sqlite3_errmsg(m_db.handle()));
}

void Statement::run()
{
    while (step()) { }
}

void Statement::bindNull(int index)
{
    m_db.check(sqlite3_bind_null(m_stmt, index));
}

void Statement::reset()
{
    m_db.check(sqlite3_reset(m_stmt));
}

std::string Statement::text(int column) const
{
    return std::string(view(column));
}

std::string_view Statement::view(int column) const
{
    // The bytes first, then their count: that order leaves the value in its stored form.
    const auto* bytes = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!bytes) {
        if (sqlite3_column_type(m_stmt, column) != SQLITE_NULL)
            throw Error(SQLITE_NOMEM, "out of memory reading a value");
        return {};
    }
    return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string Statement::blob(int column) const
{
    const void* bytes = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!bytes) {
        // A zero-length value has no pointer either; only a failed allocation leaves one missing
        // with an error behind it.
        if (sqlite3_column_type(m_stmt, column) != SQLITE_NULL
            && sqlite3_errcode(m_db.handle()) == SQLITE_NOMEM)
            throw Error(SQLITE_NOMEM, "out of memory reading a value");
        return {};
    }
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Statement::isInteger(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

} // namespace lorvane::sqlite
