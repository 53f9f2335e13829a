#include "ui/board_model.h"

#include "board/board_operations.h"

namespace lorvane::ui {

BoardModel::BoardModel(QObject* parent)
    : QObject(parent)
{
    // The total label stays blank until the board first holds figures.
}

void BoardModel::setLedger(const BetLedger& ledger)
{
    // A command that leaves the entries as they were still leaves the total shown, blank or not.
    if (ledger.entries() == m_board.ledger.entries() && m_totalCaption == lorvane::totalCaption(ledger))
        return;
    m_board.ledger = ledger;
    ledgerReplaced();
}

void BoardModel::setEntry(int number, Text text)
{
    if (m_board.ledger.entry(number) == text)
        return;
    m_board.ledger.setEntry(number, std::move(text));
    ledgerReplaced();
}

void BoardModel::setSlip(Text slip)
{
    if (m_board.slip == slip)
        return;
    m_board.slip = std::move(slip);
    emit slipChanged();
}

void BoardModel::renameOwner(const Text& name)
{
    m_board.owner = BoardOwner::customer(name);
    emit ownerChanged();
}

void BoardModel::setStored(std::optional<StoredFigures> stored)
{
    m_board.stored = std::move(stored);
}

void BoardModel::load(Board board)
{
    // A loaded board shows its total even when no entry had to change.
    const bool ledgerDiffers = board.ledger.entries() != m_board.ledger.entries()
        || m_totalCaption != lorvane::totalCaption(board.ledger);
    const bool ownerDiffers = !(board.owner == m_board.owner);
    m_board = std::move(board);
    // The owner first: whoever reacts to the figures already knows whose they are.
    if (ownerDiffers)
        emit ownerChanged();
    if (ledgerDiffers)
        ledgerReplaced();
    // The slip box may hold typing the board never took: a loaded board always shows its own slip.
    emit slipChanged();
}

void BoardModel::ledgerReplaced()
{
    m_totalCaption = lorvane::totalCaption(m_board.ledger);
    emit ledgerChanged();
}

} // namespace lorvane::ui
