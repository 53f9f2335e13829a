#pragma once

// A thin owner of the SQLite C handles. Every call that can fail is checked where it is made and
// throws `sqlite::Error`; the store above catches it and hands its callers a plain success or
// failure, so nothing of this layer's exceptions ever reaches a page or the command line.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lorvane::sqlite {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message);
    int code() const { return m_code; }
    // The code without its extended part: SQLITE_BUSY for every kind of busy, and so on.
    int primaryCode() const { return m_code & 0xFF; }

private:
    int m_code;
};

enum class OpenMode {
    ReadWriteCreate, // the program's own book: created when absent
    ReadOnly, // never creates, never writes
    Memory, // no file at all: a private database in memory, gone when closed (the path is ignored)
};

class Database {
public:
    // Opens the file at `path` (UTF-8, as the file system spells it). A relative path is opened
    // relative to the working folder, never read as a "file:" URI.
    Database(const std::string& path, OpenMode mode);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return m_db; }

    // Throws the connection's current error unless `rc` is SQLITE_OK.
    void check(int rc) const;

    // Runs fixed SQL text (several statements allowed). Never for values from outside.
    void execute(const char* sql);
    void setBusyTimeout(int milliseconds);
    // Rows changed by the last INSERT, UPDATE or DELETE; the row id the last INSERT gave.
    std::int64_t changes() const;
    std::int64_t lastInsertId() const;
    // True when SQLite could open the file for reading only (the system refused writing).
    bool isReadOnly() const;

private:
    sqlite3* m_db = nullptr;
};

// One explicit transaction: BEGIN in the constructor, rolled back by the destructor unless
// committed. A deferred BEGIN lets the first statement that reads take the lock and wait for it; an
// immediate one takes the write lock at once, so what the transaction reads cannot change before
// it writes (a change worked out from the stored values then always applies to those values).
class Transaction {
public:
    enum class Kind { Deferred, Immediate };

    explicit Transaction(Database& db, Kind kind = Kind::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the bytes as they are, with their length: no terminator needed, nothing converted.
    // `index` is 1-based, as SQLite counts parameters.
    void bind(int index, std::string_view text);
    // The same bytes as a BLOB: compared byte for byte, never as text.
    void bindBlob(int index, std::string_view bytes);
    void bind(int index, std::int64_t value);
    void bindNull(int index);

    // True with a row to read, false when the statement has run to its end.
    bool step();
    // Runs a statement that returns no rows to its end.
    void run();
    void reset();

    // The column's bytes as stored (0-based index); NULL reads as the empty text.
    std::string text(int column) const;
    // The same bytes without a copy, valid until the next step or reset.
    std::string_view view(int column) const;
    // A BLOB column's bytes (a text column's too); NULL reads as empty.
    std::string blob(int column) const;
    bool isNull(int column) const;
    bool isInteger(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace lorvane::sqlite
