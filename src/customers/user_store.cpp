#include "customers/user_store.h"

#include "customers/sqlite.h"
#include "customers/whole_number.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <sqlite3.h>

#include <new>

namespace lorvane {

namespace {

constexpr const char* TableName = "Vokuser";

// The 52 columns in table order.
const std::array<std::string, NumberCount + 3>& columnNames()
{
    static const auto names = [] {
        std::array<std::string, NumberCount + 3> list;
        list[0] = "yonghu";
        for (int n = 1; n <= NumberCount; ++n)
            list[static_cast<std::size_t>(n)] = "H" + twoDigit(n);
        list[NumberCount + 1] = "heji";
        list[NumberCount + 2] = "danzineirong";
        return list;
    }();
    return names;
}

// The columns from..to-1, each written by `piece`, joined by ", ".
template <class Piece> std::string joined(std::size_t from, std::size_t to, Piece piece)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += ", ";
        out += piece(columnNames()[i], i);
    }
    return out;
}

// Each statement is fixed text built once; every value from outside is a parameter.
struct Sql {
    std::string create;
    std::string insert;
    std::string rename;
    std::string remove;
    std::string clearOne;
    std::string clearAll;
    std::string save;
    std::string load;
    std::string sumAll;
    std::string sumTotal;
    std::array<std::string, NumberCount> sumNumber;
};

const Sql& sql()
{
    static const Sql statements = [] {
        const auto& names = columnNames();
        const std::size_t count = names.size();
        Sql s;

        // The format the earlier versions created the table with: "CREATE TABLE %s (%s)", every
        // column as its name, one blank and TEXT, joined by ", ".
        const std::string columnList
            = joined(0, count, [](const std::string& column, std::size_t) { return column + " TEXT"; });
        s.create = std::string("CREATE TABLE ") + TableName + " (" + columnList + ")";

        const std::string allColumns
            = joined(0, count, [](const std::string& column, std::size_t) { return column; });
        std::string emptyValues;
        for (std::size_t i = 1; i < count; ++i)
            emptyValues += ", ''";
        s.insert = "INSERT INTO Vokuser (" + allColumns + ") VALUES (?" + emptyValues + ")";

        s.rename = "UPDATE Vokuser SET yonghu = ?1 WHERE yonghu = ?2";
        s.remove = "DELETE FROM Vokuser WHERE yonghu = ?1";

        const std::string emptied
            = joined(1, count, [](const std::string& column, std::size_t) { return column + " = ''"; });
        s.clearOne = "UPDATE Vokuser SET " + emptied + " WHERE yonghu = ?1";
        s.clearAll = "UPDATE Vokuser SET " + emptied;

        // ?1 ... ?51 are the columns after the name in table order, ?52 the name.
        const std::string assigned = joined(1, count,
            [](const std::string& column, std::size_t i) { return column + " = ?" + std::to_string(i); });
        s.save = "UPDATE Vokuser SET " + assigned + " WHERE yonghu = ?" + std::to_string(count);

        s.load = "SELECT " + allColumns + " FROM Vokuser WHERE yonghu = ?1 LIMIT 1";

        std::string sums;
        for (int n = 1; n <= NumberCount; ++n) {
            const std::string& column = names[static_cast<std::size_t>(n)];
            s.sumNumber[static_cast<std::size_t>(n - 1)] = "SELECT SUM(" + column + ") FROM Vokuser";
            sums += "SUM(" + column + "), ";
        }
        s.sumTotal = "SELECT SUM(heji) FROM Vokuser";
        s.sumAll = "SELECT " + sums + "SUM(heji) FROM Vokuser";
        return s;
    }();
    return statements;
}

// The whole part of a SUM result, as the text-to-integer rule reads its decimal digits: the
// fraction dropped toward zero and the value kept in 32 bits the way that rule wraps it. No row
// gives NULL, which counts 0.
std::int32_t wholeSum(const sqlite::Statement& statement, int column)
{
    if (statement.isNull(column))
        return 0;
    if (statement.isInteger(column))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(statement.integer(column)));
    return truncateToInt32(statement.real(column));
}

bool sameAsciiCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Whether the schema holds the table. The name is compared here, byte by byte with ASCII letters
// folded, rather than by a case-folding SQL function.
bool hasTable(sqlite::Database& db)
{
    sqlite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.step()) {
        if (sameAsciiCaseless(tables.text(0), TableName))
            return true;
    }
    return false;
}

bool hasRow(sqlite::Database& db)
{
    sqlite::Statement any(db, "SELECT 1 FROM Vokuser LIMIT 1");
    return any.step();
}

void runWithName(sqlite::Database& db, const std::string& text, const Text& name)
{
    sqlite::Statement statement(db, text);
    statement.bind(1, name);
    statement.run();
}

} // namespace

std::string userDatabasePath(const std::string& programDir)
{
    return pathInDirectory(programDir, "TolmUser.db");
}

UserStore::UserStore(int busyTimeoutMs)
    : m_busyTimeoutMs(busyTimeoutMs)
{
}

UserStore::~UserStore() = default;

template <class Operation> bool UserStore::attempt(Operation&& operation)
{
    if (!m_db) {
        m_lastError = "the customer book is not open";
        return false;
    }
    try {
        operation(*m_db);
        m_lastError.clear();
        return true;
    } catch (const sqlite::Error& e) {
        m_lastError = e.what();
    } catch (const std::bad_alloc&) {
        m_lastError = "out of memory";
    }
    return false;
}

bool UserStore::openFile(const std::string& path, bool readOnly)
{
    close();
    m_path = path;
    try {
        m_db = std::make_unique<sqlite::Database>(
            path, readOnly ? sqlite::OpenMode::ReadOnly : sqlite::OpenMode::ReadWriteCreate);
        m_db->setBusyTimeout(m_busyTimeoutMs);
        m_lastError.clear();
        return true;
    } catch (const sqlite::Error& e) {
        m_db.reset();
        m_lastError = e.what();
    } catch (const std::bad_alloc&) {
        m_db.reset();
        m_lastError = "out of memory";
    }
    return false;
}

bool UserStore::open(const std::string& programDir)
{
    if (!openFile(userDatabasePath(programDir), false))
        return false;
    // Opening is lazy: a file that is not a database only shows it here, where the schema is
    // read, and then nothing is created in it.
    bool tableFound = false;
    if (!attempt([&](sqlite::Database& db) { tableFound = hasTable(db); }))
        return false;
    if (!tableFound && !attempt([](sqlite::Database& db) { db.execute(sql().create.c_str()); }))
        return false;
    bool empty = false;
    if (!attempt([&](sqlite::Database& db) { empty = !hasRow(db); }))
        return false;
    if (empty)
        insertCustomer(gbkText("张三")); // not reported: a read-only book still reads
    return true;
}

bool UserStore::openReadOnly(const std::string& filePath)
{
    if (!openFile(filePath, true))
        return false;
    bool tableFound = false;
    if (!attempt([&](sqlite::Database& db) { tableFound = hasTable(db); }))
        return false;
    if (!tableFound) {
        m_lastError = "the file holds no customer table Vokuser";
        return false;
    }
    return true;
}

void UserStore::close()
{
    // Every statement lives inside one operation, so none is left to finalize here.
    m_db.reset();
}

std::optional<TextList> UserStore::listNames()
{
    TextList names;
    if (!attempt([&](sqlite::Database& db) {
            sqlite::Statement select(db, "SELECT yonghu FROM Vokuser");
            while (select.step())
                names.push_back(select.text(0));
        }))
        return std::nullopt;
    return names;
}

bool UserStore::insertCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().insert, name); });
}

bool UserStore::renameCustomer(const Text& oldName, const Text& newName)
{
    return attempt([&](sqlite::Database& db) {
        sqlite::Statement update(db, sql().rename);
        update.bind(1, newName);
        update.bind(2, oldName);
        update.run();
    });
}

bool UserStore::deleteCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().remove, name); });
}

bool UserStore::clearCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().clearOne, name); });
}

bool UserStore::clearAll()
{
    return attempt([](sqlite::Database& db) { sqlite::Statement(db, sql().clearAll).run(); });
}

bool UserStore::saveTally(const Text& name, const AmountTexts& amounts, const Text& total, const Text& slip)
{
    return attempt([&](sqlite::Database& db) {
        sqlite::Statement update(db, sql().save);
        for (int n = 1; n <= NumberCount; ++n)
            update.bind(n, amounts[static_cast<std::size_t>(n - 1)]);
        update.bind(NumberCount + 1, total);
        update.bind(NumberCount + 2, slip);
        update.bind(NumberCount + 3, name);
        update.run();
    });
}

std::optional<CustomerRecord> UserStore::loadCustomer(const Text& name)
{
    std::optional<CustomerRecord> found;
    attempt([&](sqlite::Database& db) {
        sqlite::Statement select(db, sql().load);
        select.bind(1, name);
        if (!select.step())
            return;
        CustomerRecord record;
        record.name = select.text(0);
        for (int n = 1; n <= NumberCount; ++n)
            record.amounts[static_cast<std::size_t>(n - 1)] = select.text(n);
        record.total = select.text(NumberCount + 1);
        record.slip = select.text(NumberCount + 2);
        found = std::move(record);
    });
    return found;
}

std::int32_t UserStore::sumNumber(int number)
{
    if (number < 1 || number > NumberCount)
        return 0;
    std::int32_t sum = 0;
    attempt([&](sqlite::Database& db) {
        sqlite::Statement select(db, sql().sumNumber[static_cast<std::size_t>(number - 1)]);
        if (select.step())
            sum = wholeSum(select, 0);
    });
    return sum;
}

std::int32_t UserStore::sumTotal()
{
    std::int32_t sum = 0;
    attempt([&](sqlite::Database& db) {
        sqlite::Statement select(db, sql().sumTotal);
        if (select.step())
            sum = wholeSum(select, 0);
    });
    return sum;
}

std::optional<BookSums> UserStore::sumAll()
{
    BookSums sums;
    if (!attempt([&](sqlite::Database& db) {
            // One pass instead of fifty: SUM sees the same values in the same order either way.
            sqlite::Statement select(db, sql().sumAll);
            if (!select.step())
                return;
            for (int n = 1; n <= NumberCount; ++n)
                sums.numbers[static_cast<std::size_t>(n - 1)] = wholeSum(select, n - 1);
            sums.total = wholeSum(select, NumberCount);
        }))
        return std::nullopt;
    return sums;
}

bool UserStore::backupInto(const std::string& targetPath)
{
    return attempt([&](sqlite::Database& source) {
        sqlite::Database target(targetPath, sqlite::OpenMode::ReadWriteCreate);
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!backup)
            throw sqlite::Error(sqlite3_errcode(target.handle()), sqlite3_errmsg(target.handle()));
        // One step copies every page under one read lock, so the copy is one consistent state.
        const int stepped = sqlite3_backup_step(backup, -1);
        // finish reports a failed step's error and leaves its message on the target connection;
        // a source that was busy is no error to finish, so the step's own code covers that.
        target.check(sqlite3_backup_finish(backup));
        if (stepped != SQLITE_DONE)
            throw sqlite::Error(stepped, sqlite3_errstr(stepped));
    });
}

} // namespace lorvane
