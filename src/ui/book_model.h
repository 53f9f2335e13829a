#pragma once

#include "board/board.h"
#include "customers/customer_desk.h"
#include "customers/slip_counting.h"
#include "interaction/outcome.h"
#include "platform/clock.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace lorvane::ui {

// The customer book as every page sees it, and the only way a page changes it: the list entries,
// every customer command with the question asked before it, loading and storing a board, and a
// signal for every stored change, so that the lists, page 3 and the total slip follow at once
// whichever page made the change. A command that happened has told every page before it returns.
// A tally's store runs away from the window's thread; every other use of the book waits for it.
class BookModel : public QObject {
    Q_OBJECT

public:
    BookModel(BookStore& store, const Clock& clock, QObject* parent = nullptr);
    ~BookModel() override;

    // The entries of both lists: the total entry, then every name in row order.
    const TextList& entries() const { return m_entries; }
    // The same entries as the lists show them, converted once for every list.
    const QStringList& shownEntries() const { return m_shownEntries; }
    // The list position of a board's owner: 0 for the total, the customer's entry, or -1.
    int positionOf(const BoardOwner& owner) const;

    // Rebuilds the entries from the book and tells the lists (start-up: nothing stored changed).
    void refillLists();

    // The customer commands of page 3, each for a list position, with what is asked first (the
    // name for add and rename, OK or Cancel for delete and clear; nothing: nothing to ask about).
    NameQuestion addCustomerQuestion() const;
    std::optional<NameQuestion> renameQuestion(int position) const;
    std::optional<Report> deleteQuestion(int position) const;
    // Says that 撤销上次统计 brings the cleared figures back: a clear is journaled.
    std::optional<Report> clearQuestion(int position) const;
    // With the answer; a name that is nothing (cancelled) or empty does nothing.
    PageCommandOutcome addCustomer(const std::optional<Text>& name);
    PageCommandOutcome renameCustomer(int position, const std::optional<Text>& name);
    PageCommandOutcome deleteCustomer(int position);
    PageCommandOutcome clearCustomerData(int position);
    // What page 3 shows for an entry.
    CustomerPageView customerPage(int position);
    // 结算: the entry's figures as the book holds them, settled against the two box texts.
    Outcome<CustomerPageView> settle(int position, std::string_view winningNumber, std::string_view odds);

    // The board for a list position: the total slip for 0, the customer's stored figures otherwise.
    // A customer that cannot be read is a failure with its reason, never an empty board that could
    // be saved over them.
    Outcome<Board> loadBoard(int position);
    Board totalSlip();
    // Stores the board's figures and slip for its owner, when the owner is a customer, with the
    // journal entry `change` describes: the entry written and the board as now stored, or none for
    // a board no customer owns.
    Outcome<std::optional<SavedBoard>> saveBoard(const Board& board, const BoardChange& change);
    // What of the slip box was counted before for the board's owner: the customer's journal and
    // the stamp a tally left in the box.
    CountedBefore lookUpCountedSlip(const BoardOwner& owner, const Text& slip);
    // The tally's store (see lorvane::storeTally), run away from the window's thread so that a slow
    // or silent server never freezes the window. `done` gets its outcome on the window's thread,
    // after every page was told of the change. One at a time: the caller holds the board meanwhile.
    void storeTally(TallyRun run, Outcome<TallyResult> tallied, std::function<void(Outcome<Board>)> done);
    bool isStoring() const { return m_storing.isRunning() || bool(m_storeDone); }
    // Waits for a store under way (the window closing: the book closes after it).
    void waitForStore();
    // 撤销上次统计: the question naming the change it would take back, or nothing to undo.
    std::optional<Report> undoQuestion(const Text& name);
    // Confirmed: the customer's board as stored after the undo.
    Outcome<Board> undoLast(const Text& name);

    // The draw cycle (customers/draw_book.h), for the 账目 window. A close empties every board and
    // an undone close fills them again: every page is told, as after 清除全部用户数据.
    Outcome<DrawRecord> closeDraw(const Text& name, std::int32_t number, std::int32_t odds,
        std::optional<std::int64_t> rebateRate, std::int64_t defaultRate);
    Outcome<DrawRecord> undoClose(const Text& name);
    Outcome<Payment> recordPayment(const Text& customer, Cents amount);
    Outcome<Payment> undoPayment(const Text& customer);
    Status setRebateRate(const Text& customer, std::optional<std::int64_t> rate);
    Outcome<std::vector<DrawSummary>> drawHistory();
    Outcome<std::vector<DrawLine>> drawLines(std::optional<std::int64_t> draw, const std::optional<Text>& customer);
    Outcome<std::vector<Balance>> balances();
    Outcome<std::vector<RebateRate>> rebateRates();
    // The name proposed for the next draw: the last one counted on.
    Text proposedDrawName();
    // A statement (对账单) stamped with the time of copying.
    Text statement(const DrawRecord& draw, const DrawLine& line) const;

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
    // A customer was renamed; sent before the lists are rebuilt, so that whatever shows his
    // figures keeps them under his new name.
    void customerRenamed(const Text& from, const Text& to);
    // Another window, script or computer changed the book. `listsMoved`: the names changed too,
    // and the entries are rebuilt already; whatever is selected is to be found again by its name.
    void changedElsewhere(bool listsMoved);
    // A draw was closed or taken back, or a payment or a rate stored.
    void accountsChanged();

private:
    // Tells every page what a command changed.
    void announce(const PageCommandOutcome& outcome);
    void setEntries(TextList entries);
    void tallyStored();

    BookStore& m_store;
    // Held by whatever uses the book, the store away from the window's thread included; the
    // window's own commands may nest.
    mutable std::recursive_mutex m_use;
    CustomerDesk m_desk;
    const Clock& m_clock;

    TextList m_entries;
    QStringList m_shownEntries;
    std::optional<std::int64_t> m_mark;
    QTimer* m_watch = nullptr;
    // The store under way, its owner and what to do with its outcome.
    QFutureWatcher<Outcome<Board>> m_storing;
    BoardOwner m_storingFor = BoardOwner::nobody();
    std::function<void(Outcome<Board>)> m_storeDone;
};

} // namespace lorvane::ui
