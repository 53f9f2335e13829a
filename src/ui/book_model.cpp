#include "ui/book_model.h"

#include "ui/gbk_bridge.h"

#include <algorithm>

namespace lorvane::ui {

BookModel::BookModel(BookStore& store, CustomerDesk& desk, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_desk(desk)
    , m_clock(clock)
{
}

int BookModel::positionOf(const BoardOwner& owner) const
{
    if (owner.isTotal())
        return 0;
    if (!owner.isCustomer())
        return -1;
    const auto found = std::find(m_entries.begin() + 1, m_entries.end(), owner.name());
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

void BookModel::watchElsewhere(int intervalMs)
{
    if (!m_watch) {
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, &BookModel::lookElsewhere);
    }
    // The mark is taken now, so the first look only sees what changed after it.
    if (const Outcome<std::int64_t> mark = m_store.changeMark())
        m_mark = *mark;
    m_watch->start(intervalMs);
}

void BookModel::lookElsewhere()
{
    // A book that cannot be read now is said by the next command that needs it; a look is silent.
    const Outcome<std::int64_t> mark = m_store.changeMark();
    if (!mark)
        return;
    const bool moved = m_mark && *mark != *m_mark;
    m_mark = *mark;
    if (!moved)
        return;
    TextList entries = m_desk.fillCustomerLists();
    const bool listsMoved = entries != m_entries;
    if (listsMoved)
        setEntries(std::move(entries));
    emit changedElsewhere(listsMoved);
}

void BookModel::refillLists()
{
    setEntries(m_desk.fillCustomerLists());
    emit listsChanged(false);
}

void BookModel::listsRefilled(TextList entries)
{
    setEntries(std::move(entries));
    emit listsChanged(true);
}

void BookModel::setEntries(TextList entries)
{
    m_entries = std::move(entries);
    m_shownEntries.clear();
    m_shownEntries.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const Text& entry : m_entries)
        m_shownEntries.push_back(fromGbk(entry));
}

Outcome<Board> BookModel::loadBoard(int position)
{
    if (position == 0)
        return totalSlip();
    return m_desk.loadCustomerToBoard(position);
}

Board BookModel::totalSlip()
{
    return m_desk.showTotalSlip();
}

Outcome<std::optional<SavedBoard>> BookModel::saveBoard(const Board& board, const BoardChange& change)
{
    if (!board.owner.isCustomer())
        return std::optional<SavedBoard>();
    Outcome<std::optional<SavedBoard>> saved = m_desk.saveBoardToCustomer(board, change);
    if (saved)
        emit customerChanged(board.owner.name());
    return saved;
}

Outcome<Board> BookModel::undoLast(const Text& name)
{
    Outcome<Board> undone = m_desk.undoLast(name, m_clock.now());
    if (undone)
        emit customerChanged(name);
    return undone;
}

void BookModel::renamed(const Text& from, const Text& to)
{
    emit customerRenamed(from, to);
}

void BookModel::customerStored(const Text& name)
{
    emit customerChanged(name);
}

} // namespace lorvane::ui
