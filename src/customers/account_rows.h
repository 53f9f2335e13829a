#pragma once

// The draw tables beside the customers and the journal, and the statements both books run on them
// inside a command's transaction (customers/journaled_book.h): the closed draws (`Vokqihao`), a
// line per customer of each draw (`Vokzhangmu`), the payments (`Vokshoufu`) and the customers' own
// rebate rates (`Vokhuishui`). `Vokuser` keeps its columns as they are: other programs read it.
//
// Each table's creation is its own step, made only when the table is missing, so that whatever
// makes a book's tables can run the list of steps as it is.

#include "customers/draw_book.h"
#include "text/text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lorvane {

namespace sqlite {
class Database;
}
namespace pq {
class Connection;
}

// A customer's name with an amount of 分.
using NamedCents = std::vector<std::pair<Text, Cents>>;

// A draw's totals over its lines.
struct DrawTotals {
    std::int64_t draw = 0;
    std::int64_t totalBet = 0;
    Cents result = 0;
};

// Every call throws the database's own error; the transaction then writes nothing.
class AccountRows {
public:
    virtual ~AccountRows() = default;

    // No other command closes a draw or records a payment until the transaction ends.
    virtual void lock() = 0;

    // Every draw in the order closed.
    virtual std::vector<DrawRecord> draws() = 0;
    virtual std::optional<DrawRecord> drawNamed(const Text& name) = 0;
    // Written under its own id when it has one (a copied book), else under the next, which it
    // then holds.
    virtual void addDraw(DrawRecord& draw) = 0;
    virtual void addLine(const DrawLine& line) = 0;
    // Each line as addLine writes it; a database that can send many in one statement does.
    virtual void addLines(const std::vector<DrawLine>& lines)
    {
        for (const DrawLine& line : lines)
            addLine(line);
    }
    // In draw order, then in the book's row order: of one draw, of one customer, or all.
    virtual std::vector<DrawLine> lines(std::optional<std::int64_t> draw, const std::optional<Text>& customer) = 0;
    virtual std::vector<DrawTotals> totals() = 0;
    // Each customer's balance after the last draw they have a line in.
    virtual NamedCents lastBalances() = 0;
    // Each customer's payments not yet taken into a draw, summed.
    virtual NamedCents pendingPayments() = 0;
    // The draw with its lines; the payments it took are pending again.
    virtual void removeDraw(std::int64_t id) = 0;

    virtual void addPayment(Payment& payment) = 0;
    // Every payment in the order recorded; of one customer when a name is given.
    virtual std::vector<Payment> payments(const std::optional<Text>& customer) = 0;
    virtual void removePayment(std::int64_t id) = 0;
    // The pending payments of every customer who has a line in the draw now belong to it.
    virtual void takePayments(std::int64_t draw) = 0;

    virtual std::vector<RebateRate> rates() = 0;
    // Nothing: the customer goes back to the default rate.
    virtual void setRate(const Text& customer, std::optional<std::int64_t> rate) = 0;

    // A customer's lines, payments and rate follow a new name.
    virtual void rename(const Text& oldName, const Text& newName) = 0;
    virtual void removeAll() = 0;
    // Once copied rows are written: the ids given out next come after all of theirs.
    virtual void copied() = 0;
};

// The steps that make the draw tables and their indexes, each of which does nothing when its
// table or index is there: on the embedded file, and on the server.
const std::vector<std::string>& fileAccountTableSteps();
const std::vector<std::string>& serverAccountTableSteps();
void createFileAccountTables(sqlite::Database& db);
void createServerAccountTables(pq::Connection& db);

std::unique_ptr<AccountRows> fileAccountRows(sqlite::Database& db);
std::unique_ptr<AccountRows> serverAccountRows(pq::Connection& db);

} // namespace lorvane
