/*
 * Stores closed draws, their customer lines, payments and rebate rates in either an SQLite file or
 * a PostgreSQL server. One builder writes the SQL for both, so the two implementations differ in
 * how they bind parameters, learn new ids and send many lines at once. Rows come back through
 * shared templates that read columns by position, which ties the column order of a SELECT to the
 * reader that follows it. An id of 0 means "not given yet" on a draw or payment, and a payment
 * whose draw is 0 is still pending. The tables must exist before anything is added.
 */
#include "customers/account_rows.h"

#include "customers/journal.h"
#include "customers/pq.h"
#include "customers/server_arrays.h"
#include "customers/sqlite.h"

namespace lorvane {

namespace {

// A draw line's columns in table order; `yonghu` alone holds bytes.
constexpr const char* LineColumns[] = {"qihao_id", "xuhao", "yonghu", "xiazhu", "zhongma", "paicai",
    "huishuilv", "huishui", "shangqi", "shoufu", "benqi", "liushui"};
// Must come to 12: both writers put draw, position and customer first and then nine integers in
// the order of this list. A new column needs a place here, in those value arrays, in the server's
// addLine, in lineFrom and in both table definitions.
constexpr int LineColumnCount = sizeof LineColumns / sizeof LineColumns[0];

// The statements both books run, each parameter written as `mark` and its number.
struct AccountSql {
    std::string draws;
    std::string drawNamed;
    // The two inserts differ in the id alone, which is the last parameter, so the numbers before
    // it mean the same in both.
    std::string addDraw;
    std::string addDrawWithId;
    std::string addLine;
    std::string lines;
    std::string linesOfDraw;
    std::string linesOfCustomer;
    std::string totals;
    std::string lastBalances;
    std::string pending;
    std::string removeLines;
    std::string removeDraw;
    // Puts the payments of a draw back to draw 0, which makes them pending again.
    std::string releasePayments;
    std::string addPayment;
    std::string addPaymentWithId;
    std::string payments;
    std::string paymentsOf;
    std::string removePayment;
    // Moves pending payments into a draw, but just those of customers who have a line in it, so
    // the lines must be written first.
    std::string takePayments;
    std::string rates;
    std::string removeRate;
    std::string addRate;
    std::string renameLines;
    std::string renamePayments;
    std::string renameRate;
    std::string removeAll;
};

// Both databases accept numbered parameters, "?1" in SQLite and "$1" in PostgreSQL, so one text
// serves both once the mark is swapped. The mixed-case table names are left unquoted because
// PostgreSQL folds them to the lower case its tables are created with.
AccountSql accountSql(char mark)
{
    const auto p = [mark](int n) { return mark + std::to_string(n); };
    AccountSql s;
    // drawFrom reads these by position: id is column 0 and huishuilv column 5.
    const std::string drawColumns = "id, qihao, shijian, haoma, peilv, huishuilv";
    s.draws = "SELECT " + drawColumns + " FROM Vokqihao ORDER BY id";
    s.drawNamed = "SELECT " + drawColumns + " FROM Vokqihao WHERE qihao = " + p(1);
    const std::string drawValues = p(1) + ", " + p(2) + ", " + p(3) + ", " + p(4) + ", " + p(5);
    s.addDraw = "INSERT INTO Vokqihao (qihao, shijian, haoma, peilv, huishuilv) VALUES (" + drawValues + ")";
    s.addDrawWithId = "INSERT INTO Vokqihao (qihao, shijian, haoma, peilv, huishuilv, id) VALUES (" + drawValues
        + ", " + p(6) + ")";

    std::string lineColumns;
    std::string lineValues;
    // Names and parameters grow together, so the nth column gets parameter n: qihao_id is 1,
    // yonghu 3 and liushui 12.
    for (int n = 1; n <= LineColumnCount; ++n) {
        lineColumns += (n > 1 ? ", " : "") + std::string(LineColumns[n - 1]);
        lineValues += (n > 1 ? ", " : "") + p(n);
    }
    s.addLine = "INSERT INTO Vokzhangmu (" + lineColumns + ") VALUES (" + lineValues + ")";
    const std::string readLines = "SELECT " + lineColumns + " FROM Vokzhangmu";
    s.lines = readLines + " ORDER BY qihao_id, xuhao";
    s.linesOfDraw = readLines + " WHERE qihao_id = " + p(1) + " ORDER BY xuhao";
    // The draw alone settles the order, since the primary key allows a customer one line per draw.
    s.linesOfCustomer = readLines + " WHERE yonghu = " + p(1) + " ORDER BY qihao_id";
    // Bets and payouts are in whole units and the rebate in hundredths, hence the two factors of
    // 100. Bets of 1000, payouts of 300 and a rebate of 2000 give 100000 - 30000 - 2000 = 68000,
    // that is 680.00. PostgreSQL sums bigint columns into numeric, so the cast brings the result
    // back to an integer; a draw without lines yields no row.
    s.totals = "SELECT qihao_id, CAST(SUM(xiazhu) AS BIGINT), CAST(SUM(xiazhu * 100 - paicai * 100 - huishui) AS BIGINT)"
               " FROM Vokzhangmu GROUP BY qihao_id ORDER BY qihao_id";
    // The inner query finds the largest draw id per customer and the join fetches the balance of
    // that line. A customer with lines in draws 3 and 7 gets the balance from 7, even when draw 9
    // has been closed without them.
    s.lastBalances = "SELECT z.yonghu, z.benqi FROM Vokzhangmu z JOIN (SELECT yonghu, MAX(qihao_id) AS zuihou "
                     "FROM Vokzhangmu GROUP BY yonghu) l ON l.yonghu = z.yonghu AND l.zuihou = z.qihao_id";
    s.pending = "SELECT yonghu, CAST(SUM(jine) AS BIGINT) FROM Vokshoufu WHERE qihao_id = 0 GROUP BY yonghu";
    s.removeLines = "DELETE FROM Vokzhangmu WHERE qihao_id = " + p(1);
    s.removeDraw = "DELETE FROM Vokqihao WHERE id = " + p(1);
    s.releasePayments = "UPDATE Vokshoufu SET qihao_id = 0 WHERE qihao_id = " + p(1);

    const std::string paymentValues = p(1) + ", " + p(2) + ", " + p(3) + ", " + p(4);
    s.addPayment = "INSERT INTO Vokshoufu (shijian, yonghu, jine, qihao_id) VALUES (" + paymentValues + ")";
    s.addPaymentWithId
        = "INSERT INTO Vokshoufu (shijian, yonghu, jine, qihao_id, id) VALUES (" + paymentValues + ", " + p(5) + ")";
    s.payments = "SELECT id, shijian, yonghu, jine, qihao_id FROM Vokshoufu ORDER BY id";
    s.paymentsOf = "SELECT id, shijian, yonghu, jine, qihao_id FROM Vokshoufu WHERE yonghu = " + p(1) + " ORDER BY id";
    s.removePayment = "DELETE FROM Vokshoufu WHERE id = " + p(1);
    // The same parameter stands in both places, so the draw id is bound once.
    s.takePayments = "UPDATE Vokshoufu SET qihao_id = " + p(1)
        + " WHERE qihao_id = 0 AND yonghu IN (SELECT yonghu FROM Vokzhangmu WHERE qihao_id = " + p(1) + ")";

    s.rates = "SELECT yonghu, lv FROM Vokhuishui ORDER BY yonghu";
    s.removeRate = "DELETE FROM Vokhuishui WHERE yonghu = " + p(1);
    s.addRate = "INSERT INTO Vokhuishui (yonghu, lv) VALUES (" + p(1) + ", " + p(2) + ")";
    s.renameLines = "UPDATE Vokzhangmu SET yonghu = " + p(1) + " WHERE yonghu = " + p(2);
    s.renamePayments = "UPDATE Vokshoufu SET yonghu = " + p(1) + " WHERE yonghu = " + p(2);
    s.renameRate = "UPDATE Vokhuishui SET yonghu = " + p(1) + " WHERE yonghu = " + p(2);
    // Four statements in one text, which a single prepared statement cannot hold. It takes no
    // parameters and is run through execute() on both databases.
    s.removeAll = "DELETE FROM Vokzhangmu; DELETE FROM Vokqihao; DELETE FROM Vokshoufu; DELETE FROM Vokhuishui";
    return s;
}

// Built on the first call and kept for the life of the program, so references to its strings stay
// valid.
const AccountSql& fileSql()
{
    static const AccountSql s = accountSql('?');
    return s;
}

const AccountSql& serverSql()
{
    static const AccountSql s = [] {
        AccountSql sql = accountSql('$');
        // PostgreSQL hands the new id back as a row of the insert itself, where the file asks for
        // the last inserted id afterwards.
        sql.addDraw += " RETURNING id";
        sql.addDrawWithId += " RETURNING id";
        sql.addPayment += " RETURNING id";
        sql.addPaymentWithId += " RETURNING id";
        return sql;
    }();
    return s;
}

// Many lines in one statement on the server, each column an array parameter
// (customers/server_arrays.h), inserted in the order of the arrays.
const std::string& addLinesSql()
{
    // The statement has twelve parameters however many lines are sent, so its text never changes
    // and the number of lines cannot reach the server's limit on parameters.
    static const std::string text = [] {
        std::string names;
        std::string arrays;
        std::string values;
        int number = 0;
        for (const char* column : LineColumns) {
            // Names travel as hexadecimal text in a text array and decode() turns them back into
            // bytes; the other columns go as bigint arrays.
            const bool bytes = std::string_view(column) == "yonghu";
            const std::string separator = number > 0 ? ", " : "";
            ++number;
            names += separator + column;
            arrays += separator + "$" + std::to_string(number) + (bytes ? "::text[]" : "::bigint[]");
            const std::string value = "l." + std::string(column);
            values += separator + (bytes ? "decode(" + value + ", 'hex')" : value);
        }
        // unnest() walks the arrays side by side, so entry k of each array makes up line k. WITH
        // ORDINALITY adds the counter n, and sorting by it keeps the order in which the lines were
        // given.
        return "INSERT INTO vokzhangmu (" + names + ") SELECT " + values + " FROM unnest(" + arrays
            + ") WITH ORDINALITY AS l(" + names + ", n) ORDER BY l.n";
    }();
    return text;
}

// A rate of "each customer's own" is stored as -1.
std::int64_t storedRate(const std::optional<std::int64_t>& rate)
{
    // Zero remains a real rate, distinct from no common rate at all, which is why the marker is
    // negative.
    return rate ? *rate : -1;
}

// The reverse of storedRate, except that any negative number reads as "no common rate", not just
// -1.
std::optional<std::int64_t> rateOf(std::int64_t stored)
{
    if (stored < 0)
        return std::nullopt;
    return stored;
}

// Text that does not parse becomes a default LocalTime, so one unreadable time does not stop a
// whole list from loading.
LocalTime timeOf(std::string_view text)
{
    return parseTimestamp(text).value_or(LocalTime{});
}

// Reads rows of either database the same way: `Row` gives integer(column) and bytes(column).
template <class Row> DrawRecord drawFrom(const Row& row)
{
    DrawRecord draw;
    draw.id = row.integer(0);
    draw.name = Text(row.bytes(1));
    draw.time = timeOf(row.bytes(2));
    // The column is 64 bits wide and the field 32; a larger stored number would not survive the
    // cast.
    draw.number = static_cast<std::int32_t>(row.integer(3));
    draw.odds = static_cast<std::int32_t>(row.integer(4));
    draw.rebateRate = rateOf(row.integer(5));
    return draw;
}

// The positions follow LineColumns, from which the SELECT is built; reordering that list without
// these indexes would put amounts into the wrong fields.
template <class Row> DrawLine lineFrom(const Row& row)
{
    DrawLine line;
    line.draw = row.integer(0);
    line.position = row.integer(1);
    line.customer = Text(row.bytes(2));
    line.totalBet = row.integer(3);
    line.winningStake = row.integer(4);
    line.payout = row.integer(5);
    line.rebateRate = row.integer(6);
    line.rebate = row.integer(7);
    line.previous = row.integer(8);
    line.payments = row.integer(9);
    line.balance = row.integer(10);
    line.entry = row.integer(11);
    return line;
}

// Expects the order id, shijian, yonghu, jine, qihao_id, which both payment queries select.
template <class Row> Payment paymentFrom(const Row& row)
{
    Payment payment;
    payment.id = row.integer(0);
    payment.time = timeOf(row.bytes(1));
    payment.customer = Text(row.bytes(2));
    payment.amount = row.integer(3);
    payment.draw = row.integer(4);
    return payment;
}

// ---- the embedded file

struct FileRow {
    // The row is whatever the statement last stepped to, so its values have to be read before the
    // next step.
    const sqlite::Statement& s;
    std::int64_t integer(int column) const { return s.integer(column); }
    std::string bytes(int column) const { return s.blob(column); }
};

// Keeps a reference to the database, which must outlive this object and the insert statement it
// holds on to.
class FileAccountRows final : public AccountRows {
public:
    explicit FileAccountRows(sqlite::Database& db)
        : m_db(db)
    {
    }

    void lock() override { } // a command that writes holds the file's write lock already

    std::vector<DrawRecord> draws() override { return readAll<DrawRecord>(fileSql().draws, {}, drawFrom<FileRow>); }

    std::optional<DrawRecord> drawNamed(const Text& name) override
    {
        // SQLite cannot prepare a statement on a table that is missing, so the check has to come
        // before the SELECT is made.
        if (!present())
            return std::nullopt;
        sqlite::Statement select(m_db, fileSql().drawNamed);
        // Names are bound as blobs because SQLite never treats a TEXT value as equal to a BLOB
        // one; bound as text, the search would find nothing.
        select.bindBlob(1, name);
        if (!select.step())
            return std::nullopt;
        return drawFrom(FileRow{select});
    }

    void addDraw(DrawRecord& draw) override
    {
        // A draw copied from another book keeps its id, so that its lines and payments still point
        // at it. A name already in the table is refused by the UNIQUE column, and the error goes
        // to the caller.
        sqlite::Statement insert(m_db, draw.id != 0 ? fileSql().addDrawWithId : fileSql().addDraw);
        insert.bindBlob(1, draw.name);
        insert.bind(2, formatTimestamp(draw.time));
        insert.bind(3, std::int64_t{draw.number});
        insert.bind(4, std::int64_t{draw.odds});
        insert.bind(5, storedRate(draw.rebateRate));
        // The sixth parameter exists only in the statement chosen for a draw that has an id.
        if (draw.id != 0)
            insert.bind(6, draw.id);
        insert.run();
        // The id column is SQLite's own row id, so this gives the new id, or the same one back
        // when the draw brought its own.
        draw.id = m_db.lastInsertId();
    }

    void addLine(const DrawLine& line) override
    {
        // Prepared once and used again for later lines, since closing a draw writes one per
        // customer.
        if (!m_addLine)
            m_addLine = std::make_unique<sqlite::Statement>(m_db, fileSql().addLine);
        sqlite::Statement& insert = *m_addLine;
        // A statement that has run must be reset before it takes new values. Old bindings survive
        // a reset, so the twelve parameters are set afresh below.
        insert.reset();
        insert.bind(1, line.draw);
        insert.bind(2, line.position);
        insert.bindBlob(3, line.customer);
        const std::int64_t values[] = {line.totalBet, line.winningStake, line.payout, line.rebateRate, line.rebate,
            line.previous, line.payments, line.balance, line.entry};
        // Parameters 1 to 3 are bound above, so these nine fill 4 to 12, in the order of
        // LineColumns.
        for (int i = 0; i < 9; ++i)
            insert.bind(4 + i, values[i]);
        insert.run();
    }

    std::vector<DrawLine> lines(std::optional<std::int64_t> draw, const std::optional<Text>& customer) override
    {
        if (!present())
            return {};
        // With both a draw and a customer given, the query selects by draw and the loop below
        // drops the other customers. With one of them or neither, the query alone decides.
        sqlite::Statement select(
            m_db, draw ? fileSql().linesOfDraw : (customer ? fileSql().linesOfCustomer : fileSql().lines));
        if (draw)
            select.bind(1, *draw);
        else if (customer)
            select.bindBlob(1, *customer);
        std::vector<DrawLine> out;
        while (select.step()) {
            DrawLine line = lineFrom(FileRow{select});
            if (!draw || !customer || line.customer == *customer)
                out.push_back(std::move(line));
        }
        return out;
    }

    std::vector<DrawTotals> totals() override
    {
        return readAll<DrawTotals>(fileSql().totals, {}, [](const FileRow& row) {
            return DrawTotals{row.integer(0), row.integer(1), row.integer(2)};
        });
    }

    NamedCents lastBalances() override { return named(fileSql().lastBalances); }
    NamedCents pendingPayments() override { return named(fileSql().pending); }

    void removeDraw(std::int64_t id) override
    {
        // The three statements each take the draw id as their one parameter. They belong together:
        // without the last, payments would stay tied to a draw that is gone and never count as
        // pending again.
        for (const std::string* text : {&fileSql().removeLines, &fileSql().removeDraw, &fileSql().releasePayments}) {
            sqlite::Statement statement(m_db, *text);
            statement.bind(1, id);
            statement.run();
        }
    }

    void addPayment(Payment& payment) override
    {
        sqlite::Statement insert(m_db, payment.id != 0 ? fileSql().addPaymentWithId : fileSql().addPayment);
        insert.bind(1, formatTimestamp(payment.time));
        insert.bindBlob(2, payment.customer);
        insert.bind(3, payment.amount);
        // Zero for a payment still pending; a copied payment keeps the draw that took it.
        insert.bind(4, payment.draw);
        if (payment.id != 0)
            insert.bind(5, payment.id);
        insert.run();
        payment.id = m_db.lastInsertId();
    }

    std::vector<Payment> payments(const std::optional<Text>& customer) override
    {
        if (!present())
            return {};
        sqlite::Statement select(m_db, customer ? fileSql().paymentsOf : fileSql().payments);
        if (customer)
            select.bindBlob(1, *customer);
        std::vector<Payment> out;
        while (select.step())
            out.push_back(paymentFrom(FileRow{select}));
        return out;
    }

    void removePayment(std::int64_t id) override
    {
        // An id that is not there deletes nothing and raises no error.
        sqlite::Statement remove(m_db, fileSql().removePayment);
        remove.bind(1, id);
        remove.run();
    }

    void takePayments(std::int64_t draw) override
    {
        sqlite::Statement take(m_db, fileSql().takePayments);
        take.bind(1, draw);
        take.run();
    }

    std::vector<RebateRate> rates() override
    {
        return readAll<RebateRate>(
            fileSql().rates, {}, [](const FileRow& row) { return RebateRate{Text(row.bytes(0)), row.integer(1)}; });
    }

    void setRate(const Text& customer, std::optional<std::int64_t> rate) override
    {
        // Removing first makes this work whether or not the customer had a rate, and keeps the
        // insert from meeting the primary key on the name.
        sqlite::Statement remove(m_db, fileSql().removeRate);
        remove.bindBlob(1, customer);
        remove.run();
        // The missing row is itself what stands for the default rate, so no marker is stored.
        if (!rate)
            return;
        sqlite::Statement add(m_db, fileSql().addRate);
        add.bindBlob(1, customer);
        add.bind(2, *rate);
        add.run();
    }

    void rename(const Text& oldName, const Text& newName) override
    {
        if (!present())
            return;
        // Parameter 1 is the new name and 2 the old one in all three. If both names have a line in
        // the same draw, the primary key refuses the update and the error ends the rename.
        for (const std::string* text : {&fileSql().renameLines, &fileSql().renamePayments, &fileSql().renameRate}) {
            sqlite::Statement statement(m_db, *text);
            statement.bindBlob(1, newName);
            statement.bindBlob(2, oldName);
            statement.run();
        }
    }

    void removeAll() override
    {
        if (present())
            m_db.execute(fileSql().removeAll.c_str());
    }

    // AUTOINCREMENT remembers the largest id ever written, copied ones included.
    void copied() override { }

private:
    // A book only read, written by an earlier version, has no draw tables: it has no draws.
    bool present()
    {
        // The answer is kept once found, so tables made after the first question would go
        // unnoticed by this object. One table stands for the four, and the comparison is
        // case-sensitive, so the name must be spelled as it was created.
        if (!m_present) {
            sqlite::Statement table(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Vokqihao'");
            m_present = table.step();
        }
        return *m_present;
    }

    // A book without the tables gives an empty list rather than an error. The name, when given, is
    // bound as parameter 1.
    template <class T, class Read>
    std::vector<T> readAll(const std::string& text, std::optional<Text> name, Read read)
    {
        std::vector<T> out;
        if (!present())
            return out;
        sqlite::Statement select(m_db, text);
        if (name)
            select.bindBlob(1, *name);
        while (select.step())
            out.push_back(read(FileRow{select}));
        return out;
    }

    // For queries that select a name and then an amount.
    NamedCents named(const std::string& text)
    {
        return readAll<std::pair<Text, Cents>>(
            text, {}, [](const FileRow& row) { return std::make_pair(Text(row.bytes(0)), row.integer(1)); });
    }

    sqlite::Database& m_db;
    // Empty until first asked, which is different from a known "no".
    std::optional<bool> m_present;
    // Made by the first addLine, so a book that is only read never prepares it.
    std::unique_ptr<sqlite::Statement> m_addLine;
};

// ---- the server

struct ServerRow {
    // Refers to a result that holds the rows at once, so any row can be read in any order while
    // that result lives.
    const pq::Result& r;
    int row;
    std::int64_t integer(int column) const { return r.integer(row, column); }
    std::string_view bytes(int column) const { return r.bytes(row, column); }
};

// Works on a connection it does not own and which must outlive it. Unlike the file version it
// never asks whether the tables are there.
class ServerAccountRows final : public AccountRows {
public:
    explicit ServerAccountRows(pq::Connection& db)
        : m_db(db)
    {
    }

    // Self-exclusive, so that two clerks closing the same draw decide one after the other; reading
    // the draws is never held up.
    void lock() override { m_db.execute("LOCK TABLE vokqihao, vokshoufu IN SHARE ROW EXCLUSIVE MODE"); }

    std::vector<DrawRecord> draws() override { return readAll<DrawRecord>(m_db.run(serverSql().draws), drawFrom<ServerRow>); }

    std::optional<DrawRecord> drawNamed(const Text& name) override
    {
        const pq::Result rows = m_db.run(serverSql().drawNamed, {name});
        // Names are unique, so there is one row or none.
        if (rows.rows() == 0)
            return std::nullopt;
        return drawFrom(ServerRow{rows, 0});
    }

    void addDraw(DrawRecord& draw) override
    {
        std::vector<pq::Param> params;
        params.emplace_back(draw.name);
        // The time column is text, so it is sent as text, while the name goes as bytes.
        params.push_back(pq::Param::text(formatTimestamp(draw.time).bytes()));
        params.emplace_back(std::int64_t{draw.number});
        params.emplace_back(std::int64_t{draw.odds});
        params.emplace_back(storedRate(draw.rebateRate));
        if (draw.id != 0)
            params.emplace_back(draw.id);
        // The test must agree with the one above: six parameters for the statement with an id,
        // five for the other.
        const pq::Result id = m_db.run(draw.id != 0 ? serverSql().addDrawWithId : serverSql().addDraw, params);
        draw.id = id.integer(0, 0);
    }

    void addLines(const std::vector<DrawLine>& lines) override
    {
        // Without lines there is nothing to insert, and no statement is sent.
        if (lines.empty())
            return;
        std::vector<pq::ArrayParam> columns;
        columns.reserve(LineColumnCount);
        // Turns the lines on their side: one array per table column, each sized for the number of
        // lines.
        for (int column = 0; column < LineColumnCount; ++column)
            columns.emplace_back(lines.size());
        for (const DrawLine& line : lines) {
            columns[0].add(line.draw);
            columns[1].add(line.position);
            columns[2].addBytes(line.customer);
            const std::int64_t values[] = {line.totalBet, line.winningStake, line.payout, line.rebateRate,
                line.rebate, line.previous, line.payments, line.balance, line.entry};
            // Columns 0 to 2 are filled above, so these go to 3 to 11. Each line adds one entry to
            // each array, which keeps the arrays equally long for unnest().
            for (int i = 0; i < 9; ++i)
                columns[static_cast<std::size_t>(3 + i)].add(values[i]);
        }
        std::vector<pq::Param> params;
        params.reserve(LineColumnCount);
        for (pq::ArrayParam& column : columns)
            params.push_back(column.take());
        // One statement writes the whole list or nothing: a single line that breaks the primary
        // key makes it fail for them all.
        m_db.run(addLinesSql(), params);
    }

    void addLine(const DrawLine& line) override
    {
        m_db.run(serverSql().addLine,
            {line.draw, line.position, line.customer, line.totalBet, line.winningStake, line.payout, line.rebateRate,
                line.rebate, line.previous, line.payments, line.balance, line.entry});
    }

    std::vector<DrawLine> lines(std::optional<std::int64_t> draw, const std::optional<Text>& customer) override
    {
        // The draw takes precedence as in the file version, and the loop narrows its lines to the
        // customer when both are given.
        const pq::Result rows = draw ? m_db.run(serverSql().linesOfDraw, {*draw})
            : customer               ? m_db.run(serverSql().linesOfCustomer, {*customer})
                                     : m_db.run(serverSql().lines);
        std::vector<DrawLine> out;
        for (int row = 0; row < rows.rows(); ++row) {
            DrawLine line = lineFrom(ServerRow{rows, row});
            if (!draw || !customer || line.customer == *customer)
                out.push_back(std::move(line));
        }
        return out;
    }

    std::vector<DrawTotals> totals() override
    {
        return readAll<DrawTotals>(m_db.run(serverSql().totals), [](const ServerRow& row) {
            return DrawTotals{row.integer(0), row.integer(1), row.integer(2)};
        });
    }

    NamedCents lastBalances() override { return named(m_db.run(serverSql().lastBalances)); }
    NamedCents pendingPayments() override { return named(m_db.run(serverSql().pending)); }

    void removeDraw(std::int64_t id) override
    {
        // The tables declare no foreign keys, so the order of these three is free; the command's
        // transaction makes them count as one.
        m_db.run(serverSql().removeLines, {id});
        m_db.run(serverSql().removeDraw, {id});
        m_db.run(serverSql().releasePayments, {id});
    }

    void addPayment(Payment& payment) override
    {
        std::vector<pq::Param> params;
        params.push_back(pq::Param::text(formatTimestamp(payment.time).bytes()));
        params.emplace_back(payment.customer);
        params.emplace_back(payment.amount);
        params.emplace_back(payment.draw);
        if (payment.id != 0)
            params.emplace_back(payment.id);
        const pq::Result id
            = m_db.run(payment.id != 0 ? serverSql().addPaymentWithId : serverSql().addPayment, params);
        // RETURNING gives one row with one column, the id just written.
        payment.id = id.integer(0, 0);
    }

    std::vector<Payment> payments(const std::optional<Text>& customer) override
    {
        const pq::Result rows
            = customer ? m_db.run(serverSql().paymentsOf, {*customer}) : m_db.run(serverSql().payments);
        return readAll<Payment>(rows, paymentFrom<ServerRow>);
    }

    void removePayment(std::int64_t id) override { m_db.run(serverSql().removePayment, {id}); }
    void takePayments(std::int64_t draw) override { m_db.run(serverSql().takePayments, {draw}); }

    std::vector<RebateRate> rates() override
    {
        return readAll<RebateRate>(m_db.run(serverSql().rates),
            [](const ServerRow& row) { return RebateRate{Text(row.bytes(0)), row.integer(1)}; });
    }

    void setRate(const Text& customer, std::optional<std::int64_t> rate) override
    {
        // Delete and insert rather than update, so a customer without a rate needs no separate
        // case.
        m_db.run(serverSql().removeRate, {customer});
        if (rate)
            m_db.run(serverSql().addRate, {customer, *rate});
    }

    void rename(const Text& oldName, const Text& newName) override
    {
        m_db.run(serverSql().renameLines, {newName, oldName});
        m_db.run(serverSql().renamePayments, {newName, oldName});
        m_db.run(serverSql().renameRate, {newName, oldName});
    }

    void removeAll() override { m_db.execute(serverSql().removeAll.c_str()); }

    void copied() override
    {
        // Rows inserted with their own ids do not advance the sequence behind the column, so it is
        // moved past them here. With copied ids up to 40 and the sequence at 1, the next id is 41;
        // with the sequence at 50, it stays there and the next is 51. GREATEST skips the NULL that
        // max(id) gives for an empty table.
        m_db.execute("SELECT setval(pg_get_serial_sequence('vokqihao', 'id'), "
                     "GREATEST((SELECT max(id) FROM vokqihao), (SELECT last_value FROM vokqihao_id_seq), 1)); "
                     "SELECT setval(pg_get_serial_sequence('vokshoufu', 'id'), "
                     "GREATEST((SELECT max(id) FROM vokshoufu), (SELECT last_value FROM vokshoufu_id_seq), 1))");
    }

private:
    // The number of rows is known up front, so the space is reserved once.
    template <class T, class Read> static std::vector<T> readAll(const pq::Result& rows, Read read)
    {
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(rows.rows()));
        for (int row = 0; row < rows.rows(); ++row)
            out.push_back(read(ServerRow{rows, row}));
        return out;
    }

    static NamedCents named(const pq::Result& rows)
    {
        return readAll<std::pair<Text, Cents>>(
            rows, [](const ServerRow& row) { return std::make_pair(Text(row.bytes(0)), row.integer(1)); });
    }

    pq::Connection& m_db;
};

} // namespace

// Ids start at 1, which leaves 0 free as the mark of a pending payment. The key on draw and
// customer allows one line per customer in a draw; the index led by the customer serves the
// queries by name, and the one on payments finds those of a draw or the pending ones.
const std::vector<std::string>& fileAccountTableSteps()
{
    static const std::vector<std::string> steps{
        "CREATE TABLE IF NOT EXISTS Vokqihao (id INTEGER PRIMARY KEY AUTOINCREMENT, qihao BLOB NOT NULL UNIQUE, "
        "shijian TEXT NOT NULL, haoma INTEGER NOT NULL, peilv INTEGER NOT NULL, huishuilv INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS Vokzhangmu (qihao_id INTEGER NOT NULL, xuhao INTEGER NOT NULL, "
        "yonghu BLOB NOT NULL, xiazhu INTEGER NOT NULL, zhongma INTEGER NOT NULL, paicai INTEGER NOT NULL, "
        "huishuilv INTEGER NOT NULL, huishui INTEGER NOT NULL, shangqi INTEGER NOT NULL, shoufu INTEGER NOT NULL, "
        "benqi INTEGER NOT NULL, liushui INTEGER NOT NULL, PRIMARY KEY (qihao_id, yonghu))",
        "CREATE INDEX IF NOT EXISTS Vokzhangmu_yonghu ON Vokzhangmu (yonghu, qihao_id)",
        "CREATE TABLE IF NOT EXISTS Vokshoufu (id INTEGER PRIMARY KEY AUTOINCREMENT, shijian TEXT NOT NULL, "
        "yonghu BLOB NOT NULL, jine INTEGER NOT NULL, qihao_id INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS Vokshoufu_qihao ON Vokshoufu (qihao_id, yonghu)",
        "CREATE TABLE IF NOT EXISTS Vokhuishui (yonghu BLOB PRIMARY KEY, lv INTEGER NOT NULL)",
    };
    return steps;
}

// The same tables in PostgreSQL types. BY DEFAULT lets an insert bring its own id, which copied
// draws and payments rely on; ALWAYS would refuse it.
const std::vector<std::string>& serverAccountTableSteps()
{
    static const std::vector<std::string> steps{
        "CREATE TABLE IF NOT EXISTS vokqihao (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
        "qihao bytea NOT NULL UNIQUE, shijian text NOT NULL, haoma bigint NOT NULL, peilv bigint NOT NULL, "
        "huishuilv bigint NOT NULL)",
        "CREATE TABLE IF NOT EXISTS vokzhangmu (qihao_id bigint NOT NULL, xuhao bigint NOT NULL, "
        "yonghu bytea NOT NULL, xiazhu bigint NOT NULL, zhongma bigint NOT NULL, paicai bigint NOT NULL, "
        "huishuilv bigint NOT NULL, huishui bigint NOT NULL, shangqi bigint NOT NULL, shoufu bigint NOT NULL, "
        "benqi bigint NOT NULL, liushui bigint NOT NULL, PRIMARY KEY (qihao_id, yonghu))",
        "CREATE INDEX IF NOT EXISTS vokzhangmu_yonghu ON vokzhangmu (yonghu, qihao_id)",
        "CREATE TABLE IF NOT EXISTS vokshoufu (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
        "shijian text NOT NULL, yonghu bytea NOT NULL, jine bigint NOT NULL, qihao_id bigint NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS vokshoufu_qihao ON vokshoufu (qihao_id, yonghu)",
        "CREATE TABLE IF NOT EXISTS vokhuishui (yonghu bytea PRIMARY KEY, lv bigint NOT NULL)",
    };
    return steps;
}

// Runs the steps in list order, because an index needs its table first. Repeating the call changes
// nothing.
void createFileAccountTables(sqlite::Database& db)
{
    for (const std::string& step : fileAccountTableSteps())
        db.execute(step.c_str());
}

void createServerAccountTables(pq::Connection& db)
{
    for (const std::string& step : serverAccountTableSteps())
        db.execute(step.c_str());
}

// The object returned refers to the database without owning it, so the caller keeps the database
// open for as long as the object is used.
std::unique_ptr<AccountRows> fileAccountRows(sqlite::Database& db)
{
    return std::make_unique<FileAccountRows>(db);
}

std::unique_ptr<AccountRows> serverAccountRows(pq::Connection& db)
{
    return std::make_unique<ServerAccountRows>(db);
}

} // namespace lorvane
