// BookModel's door to the draw cycle: each command through the book, then every page told. Each holds
// the book as every other command does, so that none runs inside a tally's store on its worker.

#include "ui/book_model.h"

namespace lorvane::ui {

Outcome<DrawRecord> BookModel::closeDraw(const Text& name, std::int32_t number, std::int32_t odds,
    std::optional<std::int64_t> rebateRate, std::int64_t defaultRate)
{
    const std::lock_guard use(m_use);
    Outcome<DrawRecord> closed
        = m_store.closeDraw(DrawRequest{name, number, odds, m_clock.now(), rebateRate, defaultRate});
    // A failed close signals nothing. On success the empty name stands for every customer, so
    // pages showing any customer's figures refresh before those showing the accounts.
    if (closed) {
        emit customerChanged(Text());
        emit accountsChanged();
    }
    return closed;
}

Outcome<DrawRecord> BookModel::undoClose(const Text& name)
{
    const std::lock_guard use(m_use);
    Outcome<DrawRecord> undone = m_store.undoClose(name, m_clock.now());
    // Sends the same two signals as closeDraw, in the same order, because the boards it fills
    // again may belong to any customer.
    if (undone) {
        emit customerChanged(Text());
        emit accountsChanged();
    }
    return undone;
}

Outcome<Payment> BookModel::recordPayment(const Text& customer, Cents amount)
{
    const std::lock_guard use(m_use);
    Outcome<Payment> paid = m_store.recordPayment(customer, amount, m_clock.now());
    // Only the accounts are announced: customerChanged is not sent, so pages showing stored board
    // figures are not asked to read them again.
    if (paid)
        emit accountsChanged();
    return paid;
}

Outcome<Payment> BookModel::undoPayment(const Text& customer)
{
    const std::lock_guard use(m_use);
    Outcome<Payment> undone = m_store.undoPayment(customer);
    if (undone)
        emit accountsChanged();
    return undone;
}

Status BookModel::setRebateRate(const Text& customer, std::optional<std::int64_t> rate)
{
    const std::lock_guard use(m_use);
    Status set = m_store.setRebateRate(customer, rate);
    // A rate that was not stored leaves the pages as they are; the caller learns of the failure
    // from the returned status.
    if (set)
        emit accountsChanged();
    return set;
}

Outcome<std::vector<DrawSummary>> BookModel::drawHistory()
{
    const std::lock_guard use(m_use);
    return m_store.drawHistory();
}

Outcome<std::vector<DrawLine>> BookModel::drawLines(
    std::optional<std::int64_t> draw, const std::optional<Text>& customer)
{
    const std::lock_guard use(m_use);
    return m_store.drawLines(draw, customer);
}

Outcome<std::vector<Balance>> BookModel::balances()
{
    const std::lock_guard use(m_use);
    return m_store.balances();
}

Outcome<std::vector<RebateRate>> BookModel::rebateRates()
{
    const std::lock_guard use(m_use);
    return m_store.rebateRates();
}

Text BookModel::proposedDrawName()
{
    const std::lock_guard use(m_use);
    const Outcome<std::vector<DrawSummary>> history = m_store.drawHistory();
    std::optional<Text> last;
    // The history's last element counts as the latest draw, so this relies on the store's order.
    // If the history is empty or can't be read, last stays empty and nextDrawName gets only the
    // current year to work from.
    if (history && !history->empty())
        last = history->back().draw.name;
    return nextDrawName(last, m_clock.now().year);
}

Text BookModel::statement(const DrawRecord& draw, const DrawLine& line) const
{
    // Takes no lock, as the text is made from the two arguments and the clock without asking the
    // book.
    return statementText(draw, line, m_clock.now());
}

} // namespace lorvane::ui
