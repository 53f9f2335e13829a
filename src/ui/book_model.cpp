#include "ui/book_model.h"

#include "ui/gbk_bridge.h"

#include <algorithm>

namespace lorvane::ui {

BookModel::BookModel(UserStore& store, CustomerDesk& desk, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_desk(desk)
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

Status BookModel::saveBoard(const Board& board)
{
    if (!board.owner.isCustomer())
        return Done{};
    Status saved = m_desk.saveBoardToCustomer(board);
    if (saved)
        emit customerChanged(board.owner.name());
    return saved;
}

void BookModel::customerStored(const Text& name)
{
    emit customerChanged(name);
}

} // namespace lorvane::ui
