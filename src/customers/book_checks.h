#pragma once

// What opening a book looks at before the program trusts its figures. Another program may have
// written into the book: a trigger that adds to every entry, a view in place of a table, changes
// that are not whole numbers, a journal whose changes no longer add up to the amounts the
// customers' rows hold. Any of these would have the program show one figure and store another, so
// such a book is refused on open with a notice that says what is wrong and where, and nothing in it
// is changed. Each check is one pass: over the schema, and over the journal once.

#include "interaction/notice.h"
#include "text/text.h"

#include <optional>
#include <string>

namespace lorvane {

namespace sqlite {
class Database;
}
namespace pq {
class Connection;
}

// The embedded book. `where` names the book in the notices (GBK).
// Before its tables are used: a trigger on either table, or a view under the name of one.
std::optional<Report> checkFileBookSchema(sqlite::Database& db, const Text& where);
// Once both tables are known (as the schema spells them) to hold their columns: every change a
// whole number, and each customer's changes adding up to the amounts of the customer's first row.
std::optional<Report> checkFileBookJournal(
    sqlite::Database& db, const Text& where, const std::string& rowsTable, const std::string& journalTable);

// A name stored in several rows (by another program; the book then cannot hold its names unique):
// a warning naming the first such name, with the way to merge its rows. The book still opens: the
// program reads and writes the first row of a name only.
std::optional<Report> fileBookNamesTwice(sqlite::Database& db, const Text& where, const std::string& rowsTable);
std::optional<Report> serverBookNamesTwice(pq::Connection& db, const Text& where);

// The server book, once its tables exist: triggers, rules or a view in place of a table, and the
// journal's sums as on the file.
std::optional<Report> checkServerBook(pq::Connection& db, const Text& where);

} // namespace lorvane
