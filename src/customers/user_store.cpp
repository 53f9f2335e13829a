#include "customers/user_store.h"

#include "customers/customer_notices.h"
#include "customers/sqlite.h"
#include "customers/whole_number.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <vector>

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

// The table's name as the schema spells it, when there is one. The name is compared here, byte
// by byte with ASCII letters folded, rather than by a case-folding SQL function.
std::optional<std::string> bookTable(sqlite::Database& db)
{
    sqlite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.step()) {
        std::string name = tables.text(0);
        if (sameAsciiCaseless(name, TableName))
            return name;
    }
    return std::nullopt;
}

// The columns of the book that the table lacks, in book order, joined by ", ". Every statement
// names its columns, so their order and any extra column do no harm; a missing one would fail
// half the commands and tempt the program to "repair" a table it does not know.
std::string missingColumns(sqlite::Database& db, const std::string& table)
{
    std::vector<std::string> present;
    sqlite::Statement info(db, "SELECT name FROM pragma_table_info(?1)");
    info.bind(1, table);
    while (info.step())
        present.push_back(info.text(0));
    std::string missing;
    for (const std::string& column : columnNames()) {
        // SQLite's own column names ignore ASCII case too.
        if (std::none_of(present.begin(), present.end(),
                [&](const std::string& name) { return sameAsciiCaseless(name, column); }))
            missing += (missing.empty() ? "" : ", ") + column;
    }
    return missing;
}

// SQLite's verdict on the file's structure: "ok", or the first fault it found. It reads every
// page (some 60 ms for a book of twenty thousand customers), and so finds a file cut short or
// overwritten in its middle before anything is written into it.
std::string structureVerdict(sqlite::Database& db, const std::string& path)
{
    sqlite::Statement check(db, "PRAGMA quick_check(1)");
    std::string verdict = check.step() ? check.text(0) : std::string("no verdict");
    if (verdict != "ok")
        return verdict;
    // A file cut off inside its last page reads as zeros from the cut on, which the check takes
    // for empty space; but a book is always a whole number of pages.
    sqlite::Statement pageSize(db, "PRAGMA page_size");
    const std::int64_t page = pageSize.step() ? pageSize.integer(0) : 0;
    const std::optional<std::uint64_t> size = fileSize(path);
    if (page > 0 && size && *size % static_cast<std::uint64_t>(page) != 0)
        return "文件被截断：长度 " + std::to_string(*size) + " 字节，不是页面大小 " + std::to_string(page)
            + " 字节的整数倍";
    return verdict;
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

// Why a book could not be opened: the notice to show and the short cause every later command
// names (UTF-8).
struct OpenFault {
    const Notice& notice;
    std::string_view cause;
};

constexpr OpenFault CannotCreate{notices::BookCannotCreate, "无法创建"};
constexpr OpenFault CannotOpen{notices::BookCannotOpen, "无法打开"};
constexpr OpenFault NotAFile{notices::BookNotAFile, "不是普通文件"};
constexpr OpenFault Damaged{notices::BookDamaged, "文件已损坏或不是数据库"};
constexpr OpenFault MissingColumns{notices::BookMissingColumns, "用户表缺少数据列"};
constexpr OpenFault WithoutTable{notices::BookWithoutTable, "没有用户表"};
constexpr OpenFault Locked{notices::BookLocked, "正被其他程序占用"};

const OpenFault& faultOf(const sqlite::Error& error, const OpenFault& otherwise)
{
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Damaged;
    default:
        return otherwise;
    }
}

// A command SQLite refused. A statement is all or nothing, so nothing of it is in the file.
Report commandFailure(const Text& path, int primaryCode, std::string_view message)
{
    const Notice* notice = &notices::BookCommandFailed;
    if (primaryCode == SQLITE_BUSY || primaryCode == SQLITE_LOCKED)
        notice = &notices::BookBusy;
    else if (primaryCode == SQLITE_READONLY)
        notice = &notices::BookWriteRefused;
    return Report(*notice, {path, utf8ToGbk(message)});
}

template <class T> Outcome<T> carrying(Status status, T value)
{
    if (!status)
        return Outcome<T>::failed(std::move(status.reports()));
    return Outcome<T>(std::move(value));
}

} // namespace

std::string userDatabasePath(const std::string& programDir)
{
    return pathInDirectory(programDir, "TolmUser.db");
}

UserStore::UserStore(int busyTimeoutMs)
    : m_busyTimeoutMs(busyTimeoutMs)
    , m_cause(gbkText("尚未打开"))
{
}

UserStore::~UserStore() = default;

Text UserStore::pathText() const
{
    return utf8ToGbk(m_path);
}

Status UserStore::usable() const
{
    if (!m_db)
        return Report(notices::BookUnusable, {pathText(), m_cause});
    return Done{};
}

template <class Operation> Status UserStore::attempt(Operation&& operation)
{
    if (!m_db)
        return usable();
    try {
        operation(*m_db);
        return Done{};
    } catch (const sqlite::Error& e) {
        return commandFailure(pathText(), e.primaryCode(), e.what());
    } catch (const std::bad_alloc&) {
        return commandFailure(pathText(), SQLITE_NOMEM, "out of memory");
    }
}

Status UserStore::refuse(const Notice& notice, std::string_view cause, std::string_view detail)
{
    m_db.reset();
    m_cause = utf8ToGbk(cause);
    return Report(notice, {pathText(), utf8ToGbk(detail)});
}

Status UserStore::openFile(const std::string& path, bool readOnly)
{
    close();
    m_path = path;
    // A folder or a device is no book: SQLite never gets one, so its vague "unable to open" is
    // not all the user hears.
    const FileKind kind = fileKind(path);
    if (kind == FileKind::Other)
        return refuse(NotAFile.notice, NotAFile.cause, "");

    std::unique_ptr<sqlite::Database> db;
    try {
        db = std::make_unique<sqlite::Database>(
            path, readOnly ? sqlite::OpenMode::ReadOnly : sqlite::OpenMode::ReadWriteCreate);
    } catch (const sqlite::Error& e) {
        const OpenFault& fault
            = faultOf(e, kind == FileKind::Missing && !readOnly ? CannotCreate : CannotOpen);
        return refuse(fault.notice, fault.cause, e.what());
    } catch (const std::bad_alloc&) {
        return refuse(CannotOpen.notice, CannotOpen.cause, "out of memory");
    }

    // Everything is looked at, and the missing table and the default customer written, in one
    // transaction: only its first read waits for a lock another program holds, and the commit
    // waits at most for what is left of that wait. A book that stays locked is given up after one
    // wait and reported; the commands after it are refused at once rather than each waiting out
    // its own (the day's copy and the list fill made a silent start-up of three waits).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_busyTimeoutMs);
    try {
        db->setBusyTimeout(m_busyTimeoutMs);
        sqlite::Transaction opening(*db);
        // Opening is lazy: a file that is not a database only shows it here.
        const std::optional<std::string> table = bookTable(*db);
        const std::string verdict = structureVerdict(*db, path);
        if (verdict != "ok")
            return refuse(Damaged.notice, Damaged.cause, verdict);
        if (table) {
            const std::string missing = missingColumns(*db, *table);
            if (!missing.empty())
                return refuse(MissingColumns.notice, MissingColumns.cause, missing);
        } else {
            if (readOnly)
                return refuse(WithoutTable.notice, WithoutTable.cause, "");
            // A read-only file refuses this, and then there is no book to show.
            db->execute(sql().create.c_str());
        }
        // A read-only book still reads; it just gets no default customer.
        if (!readOnly && !db->isReadOnly() && !hasRow(*db))
            runWithName(*db, sql().insert, gbkText("张三"));
        // A commit that wrote waits for readers to leave, out of what is left of the one wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        db->setBusyTimeout(static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
        opening.commit();
        db->setBusyTimeout(m_busyTimeoutMs);
    } catch (const sqlite::Error& e) {
        const OpenFault& fault = faultOf(e, CannotOpen);
        return refuse(fault.notice, fault.cause, e.what());
    } catch (const std::bad_alloc&) {
        return refuse(CannotOpen.notice, CannotOpen.cause, "out of memory");
    }

    const bool writable = !db->isReadOnly();
    m_db = std::move(db);
    m_cause.clear();
    Status opened = Done{};
    if (!readOnly && !writable)
        opened.report(Report(notices::BookReadOnly, {pathText()}));
    return opened;
}

Status UserStore::open(const std::string& programDir)
{
    return openFile(userDatabasePath(programDir), false);
}

Status UserStore::openReadOnly(const std::string& filePath)
{
    return openFile(filePath, true);
}

void UserStore::close()
{
    // Every statement lives inside one operation, so none is left to finalize here. A store that
    // could not open keeps its cause.
    if (m_db) {
        m_db.reset();
        m_cause = gbkText("已经关闭");
    }
}

Outcome<TextList> UserStore::listNames()
{
    TextList names;
    Status read = attempt([&](sqlite::Database& db) {
        sqlite::Statement select(db, "SELECT yonghu FROM Vokuser");
        while (select.step())
            names.push_back(select.text(0));
    });
    return carrying(std::move(read), std::move(names));
}

Status UserStore::insertCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().insert, name); });
}

Status UserStore::renameCustomer(const Text& oldName, const Text& newName)
{
    return attempt([&](sqlite::Database& db) {
        sqlite::Statement update(db, sql().rename);
        update.bind(1, newName);
        update.bind(2, oldName);
        update.run();
    });
}

Status UserStore::deleteCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().remove, name); });
}

Status UserStore::clearCustomer(const Text& name)
{
    return attempt([&](sqlite::Database& db) { runWithName(db, sql().clearOne, name); });
}

Status UserStore::clearAll()
{
    return attempt([](sqlite::Database& db) { sqlite::Statement(db, sql().clearAll).run(); });
}

Status UserStore::saveTally(const Text& name, const AmountTexts& amounts, const Text& total, const Text& slip)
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

Outcome<std::optional<CustomerRecord>> UserStore::loadCustomer(const Text& name)
{
    std::optional<CustomerRecord> found;
    Status read = attempt([&](sqlite::Database& db) {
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
    return carrying(std::move(read), std::move(found));
}

Outcome<std::int32_t> UserStore::sumNumber(int number)
{
    std::int32_t sum = 0;
    Status read = attempt([&](sqlite::Database& db) {
        if (number < 1 || number > NumberCount)
            return;
        sqlite::Statement select(db, sql().sumNumber[static_cast<std::size_t>(number - 1)]);
        if (select.step())
            sum = wholeSum(select, 0);
    });
    return carrying(std::move(read), sum);
}

Outcome<std::int32_t> UserStore::sumTotal()
{
    std::int32_t sum = 0;
    Status read = attempt([&](sqlite::Database& db) {
        sqlite::Statement select(db, sql().sumTotal);
        if (select.step())
            sum = wholeSum(select, 0);
    });
    return carrying(std::move(read), sum);
}

Outcome<BookSums> UserStore::sumAll()
{
    BookSums sums;
    Status read = attempt([&](sqlite::Database& db) {
        // One pass instead of fifty: SUM sees the same values in the same order either way.
        sqlite::Statement select(db, sql().sumAll);
        if (!select.step())
            return;
        for (int n = 1; n <= NumberCount; ++n)
            sums.numbers[static_cast<std::size_t>(n - 1)] = wholeSum(select, n - 1);
        sums.total = wholeSum(select, NumberCount);
    });
    return carrying(std::move(read), sums);
}

Status UserStore::backupInto(const std::string& targetPath)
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
