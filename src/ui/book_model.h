#pragma once

#include "board/board.h"
#include "customers/customer_desk.h"
#include "interaction/outcome.h"
#include "platform/clock.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace lorvane::ui {

// The customer book as every page sees it: the list entries, loading and storing a board, and a
// signal whenever what is stored changes, so that the lists, page 3 and the total slip follow at
// once whichever page made the change.
class BookModel : public QObject {
    Q_OBJECT

public:
    BookModel(BookStore& store, CustomerDesk& desk, const Clock& clock, QObject* parent = nullptr);

    CustomerDesk& desk() { return m_desk; }
    // The entries of both lists: the total entry, then every name in row order.
    const TextList& entries() const { return m_entries; }
    // The same entries as the lists show them, converted once for every list.
    const QStringList& shownEntries() const { return m_shownEntries; }
    // The list position of a board's owner: 0 for the total, the customer's entry, or -1.
    int positionOf(const BoardOwner& owner) const;

    // Rebuilds the entries from the book and tells the lists (start-up: nothing stored changed).
    void refillLists();
    // The lists were refilled by a customer command with these entries.
    void listsRefilled(TextList entries);

    // The board for a list position: the total slip for 0, the customer's stored figures otherwise.
    // A customer that cannot be read is a failure with its reason, never an empty board that could
    // be saved over them.
    Outcome<Board> loadBoard(int position);
    Board totalSlip();
    // Stores the board's figures and slip for its owner, when the owner is a customer, with the
    // journal entry `change` describes: the entry written and the board as now stored, or none for
    // a board no customer owns.
    Outcome<std::optional<SavedBoard>> saveBoard(const Board& board, const BoardChange& change);
    // 撤销上次统计, confirmed: the customer's board as stored after the undo.
    Outcome<Board> undoLast(const Text& name);

    // A customer command changed what is stored for this customer, or (empty name) for all.
    void customerStored(const Text& name);
    // A customer command renamed a customer.
    void renamed(const Text& from, const Text& to);

    // Looks every `intervalMs` whether another window, script or computer changed the book.
    void watchElsewhere(int intervalMs);
    // One look: when the book changed elsewhere since the last, the entries are rebuilt when the
    // names changed, and every page is told.
    void lookElsewhere();

signals:
    // The list entries were rebuilt; every list shows them anew. `afterChange`: a customer
    // command changed the book, so whatever shows stored figures shows them anew.
    void listsChanged(bool afterChange);
    // What is stored for this customer changed (empty name: for every customer).
    void customerChanged(const Text& name);
    // A customer command renamed a customer; sent before the lists are rebuilt.
    void customerRenamed(const Text& from, const Text& to);
    // Another window, script or computer changed the book. `listsMoved`: the names changed too,
    // and the entries are rebuilt already; whatever is selected is to be found again by its name.
    void changedElsewhere(bool listsMoved);

private:
    BookStore& m_store;
    CustomerDesk& m_desk;
    const Clock& m_clock;
    void setEntries(TextList entries);

    TextList m_entries;
    QStringList m_shownEntries;
    std::optional<std::int64_t> m_mark;
    QTimer* m_watch = nullptr;
};

} // namespace lorvane::ui
