/*
 * Looks for changes made to a customer book from outside and answers with the first fault as a
 * report, or with nothing when the book passes. File and server books are judged by the same
 * steps: the schema, then the journal's changes added up per customer in a JournalSums, then those
 * sums against the customers' rows. Rows have to be handed over in row order, because the
 * comparison takes the first row of a name as the customer's. The duplicate-name queries stand
 * apart and look only at the names.
 */
#include "customers/book_checks.h"

#include "customers/book_store.h"
#include "customers/customer_notices.h"
#include "customers/pq.h"
#include "customers/sqlite.h"
#include "text/gbk.h"

#include <array>
#include <unordered_map>

namespace lorvane {

namespace {

// Bytes outside A to Z are compared as they are, whatever the locale: "VOKUSER" equals "Vokuser".
bool sameAsciiCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Which of the book's tables a name is, as SQLite matches names (ASCII letters folded).
const char* bookTableNamed(std::string_view name)
{
    for (const char* table : {"Vokuser", "Vokjournal"}) {
        if (sameAsciiCaseless(name, table))
            return table;
    }
    return nullptr;
}

// The object's name is taken as UTF-8 and converted to the GBK of the notices; the table's name is
// passed on unchanged.
Report rewritten(const Text& where, std::string_view table, const char* kind, std::string_view name)
{
    return Report(notices::BookRewritten, {where, Text(table), gbkText(kind), utf8ToGbk(name)});
}

using Changes = std::array<std::int64_t, NumberCount>;

// The changes of the journal added up per customer, entry by entry; the first fault found is kept.
class JournalSums {
public:
    explicit JournalSums(const Text& where)
        : m_where(where)
    {
    }

    bool failed() const { return m_fault.has_value(); }

    // A second call would replace the first fault, so the caller has to stop reading entries once
    // failed() is true.
    void notWhole(std::int64_t id, int number, std::string_view value)
    {
        m_fault = Report(notices::JournalNotWhole,
            {m_where, integerToText(id), Text("H" + twoDigit(number).bytes()), Text(value)});
    }

    // One look-up per entry: the customer's sums, and where their overflows are marked.
    struct Customer {
        Changes sums{};
        // Bit n - 1 belongs to number n, so the 49 numbers fit in the 64 bits.
        std::uint64_t overflowed = 0;
    };
    // A run of entries for one customer is answered from the last look-up without hashing the name
    // again. A name not met before starts with zero sums.
    Customer& of(std::string_view customer)
    {
        if (m_last && m_lastName == customer)
            return *m_last;
        m_lastName.assign(customer);
        // The pointer outlives later insertions: an unordered_map does not move its elements when
        // it grows, and nothing here erases one.
        m_last = &m_sums[m_lastName];
        return *m_last;
    }

    // The number must be 1 to 49; it is not checked here. On overflow the wrapped sum is stored
    // and the number's bit set: 9223372036854775807 plus 1 leaves -9223372036854775808. The bit is
    // never cleared, so later changes that bring the sum back into range do not make it count as
    // right.
    static void add(Customer& customer, int number, std::int64_t change)
    {
        std::int64_t& sum = customer.sums[static_cast<std::size_t>(number - 1)];
        if (__builtin_add_overflow(sum, change, &sum))
            customer.overflowed |= 1ULL << (number - 1);
    }

    // Each customer's sums against the amounts of the customer's first row, read as the board
    // reads them. A customer without entries holds nothing; entries of a name nobody holds are
    // what a row removed by another program left, and the next customer of that name starts
    // without them.
    std::optional<Report> compare(const std::vector<CustomerRecord>& rows)
    {
        // After a fault the sums cover only part of the journal, so comparing them would blame the
        // wrong customer.
        if (m_fault)
            return m_fault;
        std::unordered_map<std::string, bool> seen;
        const Changes none{};
        for (const CustomerRecord& row : rows) {
            // The emplace fails for a name already seen, which passes over its later rows.
            if (!seen.emplace(row.name.bytes(), true).second)
                continue;
            const auto found = m_sums.find(row.name.bytes());
            const Changes& sums = found == m_sums.end() ? none : found->second.sums;
            const std::uint64_t overflowed = found == m_sums.end() ? 0 : found->second.overflowed;
            for (int n = 1; n <= NumberCount; ++n) {
                const std::int32_t stored = toInteger(row.amounts[static_cast<std::size_t>(n - 1)]);
                const bool over = (overflowed >> (n - 1)) & 1U;
                const std::int64_t sum = sums[static_cast<std::size_t>(n - 1)];
                // The sum is compared in its full 64 bits, not wrapped as the stored text is:
                // changes adding up to 4294967296 do not match a stored 0.
                if (!over && sum == stored)
                    continue;
                // An overflowed sum has no true figure to show, so words take its place in the
                // notice.
                return Report(notices::JournalDisagrees,
                    {m_where, row.name, twoDigit(n), integerToText(stored),
                        over ? gbkText("超出范围") : Text(std::to_string(sum))});
            }
        }
        return std::nullopt;
    }

private:
    Text m_where;
    std::unordered_map<std::string, Customer> m_sums;
    std::string m_lastName;
    Customer* m_last = nullptr;
    std::optional<Report> m_fault;
};

// The leading comma lets the list follow the name column. With the name in column 0, number n is
// then column n; a query that selects the id first shifts it to n + 1.
std::string changeColumns()
{
    std::string out;
    for (int n = 1; n <= NumberCount; ++n)
        out += ", H" + twoDigit(n).bytes();
    return out;
}

// Fills in the name and the amounts only; total and slip stay empty, as the comparison does not
// read them. The order by rowid is what makes the first row of a name come first.
std::vector<CustomerRecord> fileRows(sqlite::Database& db, const std::string& rowsTable)
{
    sqlite::Statement select(db, "SELECT yonghu" + changeColumns() + " FROM \"" + rowsTable + "\" ORDER BY rowid");
    std::vector<CustomerRecord> rows;
    while (select.step()) {
        CustomerRecord row;
        row.name = Text(select.text(0));
        for (int n = 1; n <= NumberCount; ++n)
            row.amounts[static_cast<std::size_t>(n - 1)] = Text(select.view(n));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

std::optional<Report> checkFileBookSchema(sqlite::Database& db, const Text& where)
{
    sqlite::Statement objects(db, "SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('trigger', 'view')");
    while (objects.step()) {
        const std::string type = objects.text(0);
        const std::string name = objects.text(1);
        // A trigger is judged by the table it hangs on, a view by its own name. Triggers and views
        // that concern other tables pass.
        if (type == "trigger") {
            if (const char* table = bookTableNamed(objects.view(2)))
                return rewritten(where, table, "触发器", name);
        } else if (const char* table = bookTableNamed(name)) {
            return rewritten(where, table, "视图", name);
        }
    }
    return std::nullopt;
}

std::optional<Report> checkFileBookJournal(
    sqlite::Database& db, const Text& where, const std::string& rowsTable, const std::string& journalTable)
{
    JournalSums sums(where);
    // The names are the schema's own, matched against the book's table names: letters only.
    sqlite::Statement entries(db, "SELECT id, yonghu" + changeColumns() + " FROM \"" + journalTable + "\"");
    // The fault is tested before the next step, so no entry is read after the first bad one.
    while (!sums.failed() && entries.step()) {
        JournalSums::Customer& customer = sums.of(entries.view(1));
        for (int n = 1; n <= NumberCount; ++n) {
            // An SQLite column can hold a value of another type than declared, so each one is
            // tested before it is read as an integer. Id and name come first: number 1 is in
            // column 2.
            if (!entries.isInteger(n + 1)) {
                sums.notWhole(entries.integer(0), n, entries.view(n + 1));
                break;
            }
            JournalSums::add(customer, n, entries.integer(n + 1));
        }
    }
    // With a fault found the rows are not read at all; compare returns the fault before it looks
    // at them.
    return sums.compare(sums.failed() ? std::vector<CustomerRecord>() : fileRows(db, rowsTable));
}

std::optional<Report> fileBookNamesTwice(sqlite::Database& db, const Text& where, const std::string& rowsTable)
{
    // The window count runs over the groups left by HAVING and before LIMIT, so it tells how many
    // names are held twice or more. With A in two rows and B in three, A first, the result is A,
    // 2, 2.
    sqlite::Statement twice(db, "SELECT yonghu, COUNT(*), COUNT(*) OVER () FROM \"" + rowsTable
            + "\" GROUP BY yonghu HAVING COUNT(*) > 1 ORDER BY MIN(rowid) LIMIT 1");
    if (!twice.step())
        return std::nullopt;
    return Report(notices::NameHeldTwice,
        {where, Text(twice.text(0)), integerToText(twice.integer(1)), integerToText(twice.integer(2))});
}

std::optional<Report> serverBookNamesTwice(pq::Connection& db, const Text& where)
{
    // Here xuhao gives the row order that rowid gives on the file.
    const pq::Result twice = db.run("SELECT yonghu, count(*), count(*) OVER () FROM vokuser GROUP BY yonghu "
                                    "HAVING count(*) > 1 ORDER BY min(xuhao) LIMIT 1");
    if (twice.rows() == 0)
        return std::nullopt;
    return Report(notices::NameHeldTwice,
        {where, Text(twice.bytes(0, 0)), integerToText(twice.integer(0, 1)), integerToText(twice.integer(0, 2))});
}

std::optional<Report> checkServerBook(pq::Connection& db, const Text& where)
{
    // Anything but a plain table under the book's names, and any trigger or rule on them.
    const pq::Result kinds = db.run("SELECT relname::text, relkind::text FROM pg_class "
                                    "WHERE oid IN (to_regclass('vokuser'), to_regclass('vokjournal'))");
    for (int row = 0; row < kinds.rows(); ++row) {
        const std::string name(kinds.bytes(row, 0));
        // PostgreSQL folds unquoted names to lower case, so vokuser is shown in the book's
        // spelling. A missing table makes to_regclass NULL, which matches no row and passes. Every
        // other kind than "r" is reported with the word for a view.
        if (kinds.bytes(row, 1) != "r")
            return rewritten(where, bookTableNamed(name) ? bookTableNamed(name) : name.c_str(), "视图", name);
    }
    // Internal triggers are left out because PostgreSQL creates them itself, for foreign keys for
    // example.
    const pq::Result triggers = db.run(
        "SELECT c.relname::text, t.tgname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "WHERE NOT t.tgisinternal AND t.tgrelid IN (to_regclass('vokuser'), to_regclass('vokjournal'))");
    if (triggers.rows() > 0) {
        const std::string table(triggers.bytes(0, 0));
        return rewritten(where, bookTableNamed(table) ? bookTableNamed(table) : table.c_str(), "触发器",
            triggers.bytes(0, 1));
    }
    // The rule named _RETURN is the one that makes a view a view, and views are already reported
    // above.
    const pq::Result rules = db.run(
        "SELECT c.relname::text, r.rulename::text FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class "
        "WHERE r.ev_class IN (to_regclass('vokuser'), to_regclass('vokjournal')) AND r.rulename <> '_RETURN'");
    if (rules.rows() > 0) {
        const std::string table(rules.bytes(0, 0));
        return rewritten(
            where, bookTableNamed(table) ? bookTableNamed(table) : table.c_str(), "规则", rules.bytes(0, 1));
    }
    // The changes are bigint columns: whole numbers by the table's own type.
    const std::string columns = changeColumns();
    JournalSums sums(where);
    {
        // The block ends the life of the journal's result before the customers' rows are fetched;
        // the sums keep their own copies of the names.
        const pq::Result entries = db.run("SELECT yonghu" + columns + " FROM vokjournal");
        for (int row = 0; row < entries.rows(); ++row) {
            JournalSums::Customer& customer = sums.of(entries.bytes(row, 0));
            for (int n = 1; n <= NumberCount; ++n)
                JournalSums::add(customer, n, entries.integer(row, n));
        }
    }
    // The comparison relies on this order to meet the first row of each name first.
    const pq::Result found = db.run("SELECT yonghu" + columns + " FROM vokuser ORDER BY xuhao");
    std::vector<CustomerRecord> rows;
    rows.reserve(static_cast<std::size_t>(found.rows()));
    for (int row = 0; row < found.rows(); ++row) {
        CustomerRecord record;
        record.name = Text(found.bytes(row, 0));
        for (int n = 1; n <= NumberCount; ++n)
            record.amounts[static_cast<std::size_t>(n - 1)] = Text(found.bytes(row, n));
        rows.push_back(std::move(record));
    }
    return sums.compare(rows);
}

} // namespace lorvane
