#pragma once

// Another program's view of a book file: the SQLite C API alone, none of the store's code, so a
// test can write a book the way an earlier version did and read back exactly what is on disk.

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lorvane::test {

class ForeignClient {
public:
    explicit ForeignClient(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
            != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_close(m_db);
            throw std::runtime_error("foreign client cannot open " + path + ": " + message);
        }
    }
    ~ForeignClient() { sqlite3_close(m_db); }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // Runs SQL; false (with the reason kept) when SQLite refuses it.
    bool tryExecute(const std::string& sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        lastError = message ? message : "";
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }
    void execute(const std::string& sql)
    {
        if (!tryExecute(sql))
            throw std::runtime_error("foreign client: " + lastError + " in " + sql);
    }

    // The table as the earlier versions created it.
    void createBook() { execute(createStatement()); }

    static std::string createStatement()
    {
        std::string sql = "CREATE TABLE Vokuser (yonghu TEXT";
        for (int n = 1; n <= 49; ++n)
            sql += std::string(", H") + (n < 10 ? "0" : "") + std::to_string(n) + " TEXT";
        return sql + ", heji TEXT, danzineirong TEXT)";
    }

    // One row: the name, the amounts by number (others empty), the total and the slip, every value
    // bound as text with its byte length.
    void insertCustomer(const Text& name, const std::map<int, Text>& amounts = {}, const Text& total = "",
        const Text& slip = "")
    {
        std::vector<Text> values{name};
        for (int n = 1; n <= 49; ++n)
            values.push_back(amounts.count(n) ? amounts.at(n) : Text());
        values.push_back(total);
        values.push_back(slip);
        std::string sql = "INSERT INTO Vokuser VALUES (?";
        for (std::size_t i = 1; i < values.size(); ++i)
            sql += ", ?";
        sql += ")";
        sqlite3_stmt* statement = prepare(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].bytes().data(),
                static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("foreign client insert: ") + sqlite3_errmsg(m_db));
    }

    // Every row of a query, every column as its stored bytes; NULL reads as "<NULL>".
    std::vector<std::vector<std::string>> rows(const std::string& sql)
    {
        sqlite3_stmt* statement = prepare(sql);
        std::vector<std::vector<std::string>> result;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string>& row = result.emplace_back();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* bytes = sqlite3_column_text(statement, c);
                row.push_back(bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))
                                    : "<NULL>");
            }
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("foreign client query: ") + sqlite3_errmsg(m_db));
        return result;
    }

    // The single value of a one-row, one-column query.
    std::string value(const std::string& sql)
    {
        const auto result = rows(sql);
        if (result.size() != 1 || result[0].size() != 1)
            throw std::runtime_error("foreign client: not one value from " + sql);
        return result[0][0];
    }

    sqlite3* handle() const { return m_db; }
    std::string lastError;

private:
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("foreign client prepare: ") + sqlite3_errmsg(m_db));
        return statement;
    }

    sqlite3* m_db = nullptr;
};

} // namespace lorvane::test
