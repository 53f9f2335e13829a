#include "customers/file_book.h"

#include "board/bet_ledger.h"
#include "board/board_operations.h"
#include "customers/account_rows.h"
#include "customers/customer_notices.h"
#include "customers/sqlite.h"
#include "customers/amount_sums.h"
#include "customers/book_checks.h"
#include "customers/stored_change.h"
#include "customers/whole_number.h"
#include "platform/files.h"
#include "text/gbk.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <unordered_set>
#include <vector>

namespace lorvane {

namespace {

constexpr const char* TableName = "Vokuser";
constexpr const char* JournalTableName = "Vokjournal";

// The columns from..to-1, each written by `piece`, joined by ", ".
template <class Piece> std::string joined(std::size_t from, std::size_t to, Piece piece)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += ", ";
        out += piece(rowColumns()[i], i);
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
    std::string insertWhole; // a row with all its values
    std::string load;
    std::string loadAll; // every row of a name
    std::string removeLater; // every row of a name but the first
    std::string sumAll; // the amounts and the total of every row

    std::string journalCreate;
    std::string journalIndex;
    std::string tokenIndex;
    JournalSql journal;
    // A journal made before the customer's own slip and the entry tokens, only read: both read as
    // empty.
    JournalSql journalWithoutTokens;
    std::string journalInsertWithId; // the id last, after the parameters of journalInsert
    std::string journalEntry; // one entry by id, with the values it replaced
    std::string journalImage; // every entry with the values it replaced
    std::string allRows;
};

const Sql& sql()
{
    static const Sql statements = [] {
        const auto& names = rowColumns();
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
        // The first row in row order only: a name another program stored twice is one customer, the
        // one the board loads.
        s.save = "UPDATE Vokuser SET " + assigned
            + " WHERE rowid = (SELECT rowid FROM Vokuser WHERE yonghu = ?" + std::to_string(count)
            + " ORDER BY rowid LIMIT 1)";
        std::string wholeValues;
        for (std::size_t i = 1; i <= count; ++i)
            wholeValues += (i > 1 ? ", ?" : "?") + std::to_string(i);
        s.insertWhole = "INSERT INTO Vokuser (" + allColumns + ") VALUES (" + wholeValues + ")";

        s.load = "SELECT " + allColumns + " FROM Vokuser WHERE yonghu = ?1 ORDER BY rowid LIMIT 1";
        s.loadAll = "SELECT " + allColumns + " FROM Vokuser WHERE yonghu = ?1 ORDER BY rowid";
        s.removeLater = "DELETE FROM Vokuser WHERE yonghu = ?1 AND rowid <> "
                        "(SELECT MIN(rowid) FROM Vokuser WHERE yonghu = ?1)";

        s.sumAll = "SELECT " + joined(1, count - 1, [](const std::string& column, std::size_t) { return column; })
            + " FROM Vokuser";
        s.allRows = "SELECT " + allColumns + " FROM Vokuser ORDER BY rowid";

        // The changes are whole numbers; the name and the texts are BLOBs, so that they compare
        // and come back byte for byte whatever they hold. Ids are never reused, so an id read once
        // names the same entry for good.
        const auto& journal = journalColumns();
        std::string journalDefinition = "id INTEGER PRIMARY KEY AUTOINCREMENT, shijian TEXT NOT NULL, "
                                        "yonghu BLOB NOT NULL, leixing INTEGER NOT NULL, "
                                        "chexiao INTEGER NOT NULL DEFAULT 0, biaoshi TEXT NOT NULL DEFAULT ''";
        for (int n = 1; n <= NumberCount; ++n) {
            const std::string& column = journal[static_cast<std::size_t>(EntryFirstChange + n - 1)];
            journalDefinition += ", " + column + " INTEGER NOT NULL DEFAULT 0";
        }
        journalDefinition += ", danzineirong BLOB NOT NULL DEFAULT x'', yuanzhi BLOB NOT NULL DEFAULT x'', "
                             "yuandan BLOB NOT NULL DEFAULT x''";
        s.journalCreate = std::string("CREATE TABLE ") + JournalTableName + " (" + journalDefinition + ")";
        s.journalIndex = "CREATE INDEX Vokjournal_yonghu ON Vokjournal (yonghu)";

        // Only the entries that have one: those written before tokens have none.
        s.tokenIndex = "CREATE UNIQUE INDEX IF NOT EXISTS Vokjournal_biaoshi ON Vokjournal (biaoshi) "
                       "WHERE biaoshi <> ''";

        s.journal = journalSql(JournalTableName, '?');
        s.journalWithoutTokens = journalSql(JournalTableName, '?', "x''", "''");
        return s;
    }();
    return statements;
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
std::optional<std::string> findTable(sqlite::Database& db, std::string_view wanted)
{
    sqlite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.step()) {
        std::string name = tables.text(0);
        if (sameAsciiCaseless(name, wanted))
            return name;
    }
    return std::nullopt;
}

std::optional<std::string> bookTable(sqlite::Database& db)
{
    return findTable(db, TableName);
}

// The columns of the book that the table lacks, in book order, joined by ", ". Every statement
// names its columns, so their order and any extra column do no harm; a missing one would fail
// half the commands and tempt the program to "repair" a table it does not know.
template <class Columns>
std::string missingColumns(sqlite::Database& db, const std::string& table, const Columns& columns)
{
    std::vector<std::string> present;
    sqlite::Statement info(db, "SELECT name FROM pragma_table_info(?1)");
    info.bind(1, table);
    while (info.step())
        present.push_back(info.text(0));
    std::string missing;
    for (const std::string& column : columns) {
        // SQLite's own column names ignore ASCII case too.
        if (std::none_of(present.begin(), present.end(),
                [&](const std::string& name) { return sameAsciiCaseless(name, column); }))
            missing += (missing.empty() ? "" : ", ") + column;
    }
    return missing;
}

// SQLite's verdict on the file's structure: "ok", or the first fault it found. It reads every
// page (some 60 ms for a book of twenty thousand customers, some 200 ms more with a journal of a
// hundred thousand entries), and so finds a file cut short or overwritten in its middle before
// anything is written into it. A book only read needs no more than its customer table checked
// (`table`, as the schema spells it): a fault anywhere else only shows when what lies there is
// read, and then as a failure, never as figures.
std::string structureVerdict(
    sqlite::Database& db, const std::string& path, const std::optional<std::string>& table)
{
    // The name is one the schema gave, matched against the book's own table name: letters only.
    sqlite::Statement check(
        db, table ? "PRAGMA quick_check(\"" + *table + "\")" : std::string("PRAGMA quick_check(1)"));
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

// One row read by a statement that selects the 52 columns in table order, into `record`: a record
// read into again keeps the room its texts had.
void readRowInto(const sqlite::Statement& select, CustomerRecord& record)
{
    record.name.assign(select.view(0));
    for (int n = 1; n <= NumberCount; ++n)
        record.amounts[static_cast<std::size_t>(n - 1)].assign(select.view(n));
    record.total.assign(select.view(NumberCount + 1));
    record.slip.assign(select.view(NumberCount + 2));
}

CustomerRecord rowFrom(const sqlite::Statement& select)
{
    CustomerRecord record;
    readRowInto(select, record);
    return record;
}

// One entry from a statement that reads the columns from id to the slip in journal order.
JournalEntry readEntry(const sqlite::Statement& select)
{
    JournalEntry entry;
    entry.id = select.integer(EntryId);
    entry.time = parseTimestamp(select.text(EntryTime)).value_or(LocalTime{});
    entry.customer = Text(select.blob(EntryCustomer));
    // A kind a later version writes is carried as its number.
    entry.kind = static_cast<JournalKind>(select.integer(EntryKind));
    entry.undoes = select.integer(EntryUndoes);
    for (int n = 0; n < NumberCount; ++n)
        entry.deltas[static_cast<std::size_t>(n)] = select.integer(EntryFirstChange + n);
    entry.slip = Text(select.blob(EntrySlip));
    entry.originalSlip = Text(select.blob(EntryOriginal));
    entry.token = select.text(EntryToken);
    return entry;
}

// The book's statements on the file. Names are bound as TEXT in the customer table, where the
// earlier versions put them, and as BLOBs in the journal, which compares them byte for byte.
class FileRows final : public BookRows {
public:
    // `journal`: the statements of the book's journal; none when the book has no journal yet.
    FileRows(sqlite::Database& db, const JournalSql* journal)
        : m_db(db)
        , m_journal(journal)
        , m_hasJournal(journal != nullptr)
    {
    }

    // Row order is the order rows were made in, whatever index the name has.
    TextList names() override
    {
        TextList names;
        sqlite::Statement select(m_db, "SELECT yonghu FROM Vokuser ORDER BY rowid");
        while (select.step())
            names.push_back(Text(select.text(0)));
        return names;
    }

    // A writing command holds the file's write lock from its start, so reading is locking.
    std::optional<CustomerRecord> lockRow(const Text& name) override { return readRow(name); }

    // The write transaction is immediate: every row is the writer's already.
    std::vector<CustomerRecord> lockRows(const Text& name) override
    {
        sqlite::Statement select(m_db, sql().loadAll);
        select.bind(1, name);
        std::vector<CustomerRecord> rows;
        while (select.step())
            rows.push_back(rowFrom(select));
        return rows;
    }

    void removeLaterRows(const Text& name) override { runWithName(m_db, sql().removeLater, name); }

    std::optional<CustomerRecord> readRow(const Text& name) override
    {
        sqlite::Statement select(m_db, sql().load);
        select.bind(1, name);
        if (!select.step())
            return std::nullopt;
        return rowFrom(select);
    }

    std::vector<CustomerRecord> allRows(bool) override
    {
        std::vector<CustomerRecord> rows;
        sqlite::Statement select(m_db, sql().allRows);
        while (select.step())
            rows.push_back(rowFrom(select));
        return rows;
    }

    void eachRow(const std::function<void(const CustomerRecord&)>& visit) override
    {
        sqlite::Statement select(m_db, sql().allRows);
        CustomerRecord row;
        while (select.step()) {
            readRowInto(select, row);
            visit(row);
        }
    }

    void insertRow(const CustomerRecord& row) override
    {
        sqlite::Statement insert(m_db, sql().insertWhole);
        insert.bind(1, row.name);
        for (int n = 1; n <= NumberCount; ++n)
            insert.bind(n + 1, row.amounts[static_cast<std::size_t>(n - 1)]);
        insert.bind(NumberCount + 2, row.total);
        insert.bind(NumberCount + 3, row.slip);
        insert.run();
    }

    void writeRow(const Text& name, const CustomerRecord& values) override
    {
        sqlite::Statement update(m_db, sql().save);
        for (int n = 1; n <= NumberCount; ++n)
            update.bind(n, values.amounts[static_cast<std::size_t>(n - 1)]);
        update.bind(NumberCount + 1, values.total);
        update.bind(NumberCount + 2, values.slip);
        update.bind(NumberCount + 3, name);
        update.run();
    }

    std::int64_t renameRows(const Text& oldName, const Text& newName) override
    {
        sqlite::Statement update(m_db, sql().rename);
        update.bind(1, newName);
        update.bind(2, oldName);
        update.run();
        return m_db.changes();
    }

    void deleteRows(const Text& name) override { runWithName(m_db, sql().remove, name); }

    void clearRows(const std::optional<Text>& name) override
    {
        if (name)
            runWithName(m_db, sql().clearOne, *name);
        else
            sqlite::Statement(m_db, sql().clearAll).run();
    }

    // The write lock of the file is the transaction's from its start.
    void lockEverything() override { }
    void removeEverything() override { m_db.execute("DELETE FROM Vokuser; DELETE FROM Vokjournal"); }

    void addEntry(JournalEntry& entry, std::string_view replaced) override
    {
        // Prepared once for the transaction: a close or a copy writes thousands.
        std::unique_ptr<sqlite::Statement>& prepared = entry.id != 0 ? m_insertEntryWithId : m_insertEntry;
        if (!prepared)
            prepared = std::make_unique<sqlite::Statement>(
                m_db, entry.id != 0 ? m_journal->insertWithId : m_journal->insert);
        sqlite::Statement& insert = *prepared;
        insert.reset();
        if (entry.id != 0)
            insert.bind(EntryReplaced + 1, entry.id);
        insert.bind(EntryTime, formatTimestamp(entry.time));
        insert.bindBlob(EntryCustomer, entry.customer);
        insert.bind(EntryKind, static_cast<std::int64_t>(entry.kind));
        insert.bind(EntryUndoes, entry.undoes);
        for (int n = 0; n < NumberCount; ++n)
            insert.bind(EntryFirstChange + n, entry.deltas[static_cast<std::size_t>(n)]);
        insert.bindBlob(EntrySlip, entry.slip);
        insert.bindBlob(EntryOriginal, entry.originalSlip);
        insert.bind(EntryToken, std::string_view(entry.token));
        insert.bindBlob(EntryReplaced, replaced);
        insert.run();
        entry.id = m_db.lastInsertId();
    }

    void walkEntries(
        const Text& name, bool withSlips, const std::function<bool(const EntryHead&)>& visit) override
    {
        if (!m_hasJournal)
            return;
        sqlite::Statement walk(m_db, withSlips ? m_journal->walkWithSlips : m_journal->walk);
        walk.bindBlob(1, name);
        EntryHead head;
        while (walk.step()) {
            head.id = walk.integer(0);
            head.kind = walk.integer(1);
            head.undoes = walk.integer(2);
            if (withSlips) {
                head.time = Text(walk.text(3));
                head.slip = Text(walk.blob(4));
                head.originalSlip = Text(walk.blob(5));
            }
            if (!visit(head))
                return;
        }
    }

    std::optional<StoredEntry> storedEntry(std::int64_t id) override
    {
        if (!m_hasJournal)
            return std::nullopt;
        sqlite::Statement select(m_db, m_journal->entry);
        select.bind(1, id);
        if (!select.step())
            return std::nullopt;
        return StoredEntry{readEntry(select), select.blob(EntryReplaced)};
    }

    std::vector<JournalEntry> entries(const std::optional<Text>& name) override
    {
        std::vector<JournalEntry> entries;
        if (!m_hasJournal)
            return entries;
        sqlite::Statement select(m_db, name ? m_journal->ofCustomer : m_journal->all);
        if (name)
            select.bindBlob(1, *name);
        while (select.step())
            entries.push_back(readEntry(select));
        return entries;
    }

    std::vector<StoredEntry> storedEntries() override
    {
        std::vector<StoredEntry> entries;
        if (!m_hasJournal)
            return entries;
        sqlite::Statement select(m_db, m_journal->image);
        while (select.step())
            entries.push_back(StoredEntry{readEntry(select), select.blob(EntryReplaced)});
        return entries;
    }

    void renameEntries(const Text& oldName, const Text& newName) override
    {
        sqlite::Statement entries(m_db, m_journal->rename);
        entries.bindBlob(1, newName);
        entries.bindBlob(2, oldName);
        entries.run();
    }

    void removeEntries(const Text& name) override
    {
        sqlite::Statement entries(m_db, m_journal->remove);
        entries.bindBlob(1, name);
        entries.run();
    }

    // AUTOINCREMENT remembers the largest id ever written, copied ones included.
    void entriesCopied() override { }

    bool tokenStored(const std::string& token) override
    {
        if (!m_hasJournal)
            return false;
        sqlite::Statement select(m_db, m_journal->tokenStored);
        select.bind(1, std::string_view(token));
        return select.step();
    }

    void allowNamesTwice() override { m_db.execute("DROP INDEX IF EXISTS Vokuser_yonghu"); }

    void keepNamesUnique() override
    {
        if (sqlite::Statement(
                m_db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'Vokuser_yonghu'")
                .step())
            return;
        if (sqlite::Statement(m_db, "SELECT 1 FROM Vokuser GROUP BY yonghu HAVING COUNT(*) > 1 LIMIT 1")
                .step())
            return;
        // Earlier versions write through it like through the table; they never store a name twice.
        m_db.execute("CREATE UNIQUE INDEX Vokuser_yonghu ON Vokuser (yonghu)");
    }

    AccountRows& accounts() override
    {
        if (!m_accounts)
            m_accounts = fileAccountRows(m_db);
        return *m_accounts;
    }

private:
    sqlite::Database& m_db;
    const JournalSql* m_journal;
    bool m_hasJournal;
    std::unique_ptr<sqlite::Statement> m_insertEntry;
    std::unique_ptr<sqlite::Statement> m_insertEntryWithId;
    std::unique_ptr<AccountRows> m_accounts;
};

// The local time as SQLite reads the system clock, for the entries the book's own upgrade writes.
LocalTime databaseNow(sqlite::Database& db)
{
    sqlite::Statement now(db, "SELECT strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime')");
    return now.step() ? parseTimestamp(now.text(0)).value_or(LocalTime{}) : LocalTime{};
}

// The journal table, and an opening entry for every customer whose row holds anything: what it
// holds counts as changed from nothing, so the customer's entries add up to the stored amounts
// from the start. A name stored twice (by another program) follows its first row, as loading does.
void createJournal(sqlite::Database& db)
{
    db.execute(sql().journalCreate.c_str());
    db.execute(sql().journalIndex.c_str());
    FileRows rows(db, &sql().journal);
    writeOpeningEntries(rows, databaseNow(db));
}

// The journal's columns, those added since journals were first made left out: a journal without
// one of these cannot be used.
std::vector<std::string> firstJournalColumns()
{
    std::vector<std::string> columns;
    for (const std::string& column : journalColumns()) {
        const auto& added = addedJournalColumns();
        if (std::none_of(added.begin(), added.end(), [&](const AddedJournalColumn& a) { return column == a.name; }))
            columns.push_back(column);
    }
    return columns;
}

std::vector<std::string> addedJournalColumnNames()
{
    std::vector<std::string> names;
    for (const AddedJournalColumn& column : addedJournalColumns())
        names.emplace_back(column.name);
    return names;
}

bool hasIndex(sqlite::Database& db, const char* name)
{
    sqlite::Statement index(db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1");
    index.bind(1, std::string_view(name));
    return index.step();
}

// Whether the book holds everything this version writes with: the journal with all its columns,
// the unique index of the entry tokens and that of the names.
bool schemaReady(sqlite::Database& db)
{
    const std::optional<std::string> journal = findTable(db, JournalTableName);
    return journal && missingColumns(db, *journal, addedJournalColumnNames()).empty()
        && hasIndex(db, "Vokjournal_biaoshi") && hasIndex(db, "Vokuser_yonghu");
}

// What the book needs before this version writes in it, each step only where it is missing, in
// the writing transaction of the first command (or of opening): the journal with its opening
// entries; the columns a journal made by an earlier version lacks, added at its end with their
// empty defaults (its entries stay as they are); the unique index of the entry tokens; the unique
// index of the names where no name is stored twice. The customer table is never altered: other
// programs read it.
void prepareSchema(sqlite::Database& db)
{
    const std::optional<std::string> journal = findTable(db, JournalTableName);
    if (!journal) {
        createJournal(db);
    } else {
        for (const AddedJournalColumn& column : addedJournalColumns()) {
            if (missingColumns(db, *journal, std::vector<std::string>{column.name}).empty())
                continue;
            const std::string added = std::string("ALTER TABLE Vokjournal ADD COLUMN ") + column.name
                + (column.bytes ? " BLOB NOT NULL DEFAULT x''" : " TEXT NOT NULL DEFAULT ''");
            db.execute(added.c_str());
        }
    }
    db.execute(sql().tokenIndex.c_str());
    FileRows rows(db, &sql().journal);
    rows.keepNamesUnique();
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
constexpr OpenFault NeedsAWriter{notices::BookNeedsAWriter, "上次写入被中断，需要先以可写方式打开"};
constexpr OpenFault JournalMissingColumns{notices::JournalMissingColumns, "流水表缺少数据列"};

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

// What stands where the book should be, when it is no file (UTF-8).
const char* notAFile(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return "一个文件夹";
    case FileKind::Pipe:
        return "一个命名管道（FIFO）";
    case FileKind::Device:
        return "一个设备";
    case FileKind::Other:
        return "一个特殊文件（例如套接字）";
    case FileKind::Missing:
    case FileKind::Regular:
    case FileKind::Unknown:
        break;
    }
    return nullptr;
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

} // namespace

std::string userDatabasePath(const std::string& programDir)
{
    return pathInDirectory(programDir, "TolmUser.db");
}

FileBook::FileBook(int busyTimeoutMs)
    : m_busyTimeoutMs(busyTimeoutMs)
{
}

FileBook::~FileBook() = default;

Text FileBook::pathText() const
{
    return utf8ToGbk(m_path);
}

template <class Operation> Status FileBook::attempt(Operation&& operation)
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

template <class Operation> Status FileBook::attemptWrite(Operation&& operation)
{
    Status done = attempt([&](sqlite::Database& db) {
        // The write lock from the first read on: what the command reads to work out its entry is
        // what it changes.
        sqlite::Transaction write(db, sqlite::Transaction::Kind::Immediate);
        // Another program may have made it meanwhile.
        if (!m_schemaReady)
            prepareSchema(db);
        if (!m_hasAccounts)
            createFileAccountTables(db);
        operation(db);
        write.commit();
    });
    if (done)
        m_hasJournal = m_journalComplete = m_schemaReady = m_hasAccounts = true;
    return done;
}

Status FileBook::refuse(const Notice& notice, std::string_view cause, std::string_view detail)
{
    m_db.reset();
    m_cause = utf8ToGbk(cause);
    return Report(notice, {pathText(), utf8ToGbk(detail)});
}

Status FileBook::openFile(const std::string& path, bool readOnly)
{
    close();
    m_path = path;
    // A folder or a device is no book: SQLite never gets one, so its vague "unable to open" is
    // not all the user hears.
    const FileKind kind = fileKind(path);
    if (const char* what = notAFile(kind))
        return refuse(NotAFile.notice, NotAFile.cause, what);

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
    const auto leftOfTheWait = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    };
    bool hasJournal = false;
    bool journalComplete = false;
    bool ready = false;
    std::optional<Report> namesTwice;
    // A book whose figures cannot be trusted is left as it was found (the opening is rolled back).
    const auto distrusted = [&](Report fault) {
        m_db.reset();
        m_cause = gbkText("数据不可信");
        return Status(std::move(fault));
    };
    try {
        db->setBusyTimeout(m_busyTimeoutMs);
        sqlite::Transaction opening(*db);
        // Opening is lazy: a file that is not a database only shows it here.
        const std::optional<std::string> table = bookTable(*db);
        const std::string verdict = structureVerdict(*db, path, readOnly ? table : std::nullopt);
        if (verdict != "ok")
            return refuse(Damaged.notice, Damaged.cause, verdict);
        // Another program's trigger or view would have the program store one figure and show another.
        if (std::optional<Report> fault = checkFileBookSchema(*db, pathText()))
            return distrusted(std::move(*fault));
        if (table) {
            const std::string missing = missingColumns(*db, *table, rowColumns());
            if (!missing.empty())
                return refuse(MissingColumns.notice, MissingColumns.cause, missing);
            namesTwice = fileBookNamesTwice(*db, pathText(), *table);
        } else {
            if (readOnly)
                return refuse(WithoutTable.notice, WithoutTable.cause, "");
            // A read-only file refuses this, and then there is no book to show.
            db->execute(sql().create.c_str());
        }
        // A read-only book still reads; it just gets no default customer.
        if (!readOnly && !db->isReadOnly() && !hasRow(*db))
            runWithName(*db, sql().insert, gbkText("张三"));
        if (const std::optional<std::string> journal = findTable(*db, JournalTableName)) {
            // A journal that cannot take an entry would leave every command refused; it is said
            // now, with the file left as it is.
            const std::string missing = missingColumns(*db, *journal, firstJournalColumns());
            if (!missing.empty())
                return refuse(JournalMissingColumns.notice, JournalMissingColumns.cause, missing);
            if (std::optional<Report> fault = checkFileBookJournal(*db, pathText(), table.value_or(TableName), *journal))
                return distrusted(std::move(*fault));
            hasJournal = true;
            // Those added since are added by the first write; a book only read reads without them.
            journalComplete = missingColumns(*db, *journal, addedJournalColumnNames()).empty();
            ready = schemaReady(*db);
        }
        // A commit that wrote waits for readers to leave, out of what is left of the one wait.
        db->setBusyTimeout(leftOfTheWait());
        opening.commit();
        db->setBusyTimeout(m_busyTimeoutMs);
    } catch (const sqlite::Error& e) {
        // A reader may not roll back what a killed writer left: the next writer does it.
        if (readOnly && e.primaryCode() == SQLITE_READONLY && fileState(path + "-journal") == FileState::Exists)
            return refuse(NeedsAWriter.notice, NeedsAWriter.cause, e.what());
        const OpenFault& fault = faultOf(e, CannotOpen);
        return refuse(fault.notice, fault.cause, e.what());
    } catch (const std::bad_alloc&) {
        return refuse(CannotOpen.notice, CannotOpen.cause, "out of memory");
    }

    const bool writable = !db->isReadOnly();
    m_db = std::move(db);
    m_cause.clear();
    m_hasJournal = hasJournal;
    m_journalComplete = journalComplete;
    m_hasAccounts = false;
    m_schemaReady = ready;
    // The journal and the rest of what a write needs are made apart from the rest: an earlier
    // book that another program is writing in still opens for reading, and its first command then
    // makes them in its own transaction. So does one where they could not be written now for any
    // other reason; that command then fails with that reason, and nothing is stored without its
    // entry.
    if (!readOnly && writable && !m_schemaReady) {
        try {
            m_db->setBusyTimeout(leftOfTheWait());
            static_cast<void>(attemptWrite([](sqlite::Database&) {}));
            m_db->setBusyTimeout(m_busyTimeoutMs);
        } catch (const sqlite::Error&) {
            // Only the timeout could throw here, and the one set at the start stays.
        }
    }
    Status opened = Done{};
    if (!readOnly && !writable)
        opened.report(Report(notices::BookReadOnly, {pathText()}));
    if (namesTwice)
        opened.report(std::move(*namesTwice));
    return opened;
}

Status FileBook::prepare()
{
    m_schemaReady = false;
    return attemptWrite([](sqlite::Database&) {});
}

Status FileBook::open(const std::string& programDir)
{
    return openFile(userDatabasePath(programDir), false);
}

Status FileBook::openAt(const std::string& filePath)
{
    return openFile(filePath, false);
}

Status FileBook::openReadOnly(const std::string& filePath)
{
    return openFile(filePath, true);
}

void FileBook::close()
{
    // Every statement lives inside one operation, so none is left to finalize here. A store that
    // could not open keeps its cause.
    if (m_db) {
        m_db.reset();
        m_cause = gbkText("已经关闭");
    }
}

Status FileBook::reading(const std::function<void(BookRows&)>& work)
{
    return attempt([&](sqlite::Database& db) {
        sqlite::Transaction read(db);
        FileRows rows(db, !m_hasJournal ? nullptr : m_journalComplete ? &sql().journal : &sql().journalWithoutTokens);
        work(rows);
    });
}

Status FileBook::writing(const std::function<void(BookRows&)>& work)
{
    return attemptWrite([&](sqlite::Database& db) {
        FileRows rows(db, &sql().journal);
        work(rows);
    });
}

Outcome<std::int32_t> FileBook::sumNumber(int number)
{
    Outcome<BookSums> sums = sumAll();
    const std::int32_t sum
        = sums && number >= 1 && number <= NumberCount ? sums->numbers[static_cast<std::size_t>(number - 1)] : 0;
    if (!sums)
        return Outcome<std::int32_t>::failed(std::move(sums.reports()));
    return sum;
}

Outcome<std::int32_t> FileBook::sumTotal()
{
    Outcome<BookSums> sums = sumAll();
    if (!sums)
        return Outcome<std::int32_t>::failed(std::move(sums.reports()));
    return sums->total;
}

Outcome<BookSums> FileBook::sumAll()
{
    BookSums sums;
    Status read = attempt([&](sqlite::Database& db) {
        // One pass over the rows, each text read as the board reads it.
        sqlite::Statement select(db, sql().sumAll);
        AmountSums adding;
        while (select.step()) {
            for (int column = 0; column < AmountSums::Columns; ++column)
                adding.add(column, select.view(column));
        }
        sums = adding.sums();
    });
    return carrying(std::move(read), sums);
}

Outcome<std::int64_t> FileBook::changeMark()
{
    std::int64_t mark = 0;
    Status read = attempt([&](sqlite::Database& db) {
        sqlite::Statement version(db, "PRAGMA data_version");
        if (version.step())
            mark = version.integer(0);
    });
    return carrying(std::move(read), mark);
}

Status FileBook::backupInto(const std::string& targetPath)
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
