#pragma once

#include "board/board.h"

#include <QObject>

namespace lorvane::ui {

// The board every page works on, held once: the 49 amounts (GBK), the slip they belong with and
// whose figures they are. Pages read and change it here; the widgets only show it and hand the
// user's edits in. Saving takes its values from here, never from a widget.
class BoardModel : public QObject {
    Q_OBJECT

public:
    explicit BoardModel(QObject* parent = nullptr);

    const Board& board() const { return m_board; }
    const BetLedger& ledger() const { return m_board.ledger; }
    const Text& slip() const { return m_board.slip; }
    const BoardOwner& owner() const { return m_board.owner; }
    // The total label's caption, kept in step with the entries; blank before the board first held
    // figures.
    const Text& totalCaption() const { return m_totalCaption; }

    // Replaces the amounts; the owner and the slip stay.
    void setLedger(const BetLedger& ledger);
    // One entry as the user typed it.
    void setEntry(int number, Text text);
    void setSlip(Text slip);
    // The owner's customer was renamed: the figures and what his row held stay his.
    void renameOwner(const Text& name);
    // What the owner's row holds now, after the board's figures were saved into it.
    void setStored(std::optional<StoredFigures> stored);
    // Replaces everything at once, as loading a customer or the total slip does; the slip is shown
    // anew even when it is the one the board held.
    void load(Board board);

signals:
    // Some entries (and so the total) changed; views compare to find which.
    void ledgerChanged();
    void slipChanged();
    void ownerChanged();

private:
    void ledgerReplaced();

    // The window opens with the total entry selected over a blank board, which nobody has touched.
    Board m_board{BetLedger(), Text(), BoardOwner::total(), StoredFigures{}};
    Text m_totalCaption;
};

} // namespace lorvane::ui
