#pragma once

#include "board/board_operations.h"
#include "tally/bet_ledger.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lorvane::ui {

// The number board every page works on: the 49 number toggles with their amount entries, the 12
// zodiac toggles, the select-all box and the total. The entries are the board's only store, so
// whatever a page writes the user sees, and whatever the user types every page reads.
class BoardPanel : public QWidget {
    Q_OBJECT

public:
    // The controls stand at their designed places measured from the page's design corner, so the
    // panel itself sits at that corner.
    explicit BoardPanel(QWidget* parent = nullptr);

    BetLedger ledger() const;
    // Writes the entries whose text differs from `after`; each write updates the total on its own.
    void showLedger(const BetLedger& after);
    // Puts a stored board in place of the entries, as loading a customer does: the total is shown
    // afterwards even when no entry had to change.
    void loadLedger(const BetLedger& stored);
    NumberSelection selection() const;
    void clearSelection();
    // Empties every entry and the selection.
    void clearBoard();
    // The total label as shown.
    Text totalCaption() const;
    // The zodiac toggles carry the signs of this lunar year; their rows and numbers never move.
    void showZodiacYear(int year);

signals:
    // Any entry changed, by the user or by a command.
    void ledgerChanged();

private:
    void recomputeTotal();
    void toggleSign(int row);
    void toggleSelectAll(bool ticked);
    void selectAll();

    std::array<QPushButton*, 12> m_signs{};
    std::array<QPushButton*, BetLedger::Size> m_numbers{};
    std::array<QLineEdit*, BetLedger::Size> m_entries{};
    QCheckBox* m_selectAll;
    QLabel* m_total;
    int m_zodiacYear;
};

} // namespace lorvane::ui
