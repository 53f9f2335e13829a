#pragma once

#include "board/board_operations.h"
#include "board/bet_ledger.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lorvane::ui {

class BoardModel;

// The number board as the user sees it: the 49 number toggles with their amount entries, the 12
// zodiac toggles, the select-all box and the total. The amounts live in the model; the entries
// show them, and what the user types in an entry goes straight into the model.
class BoardPanel : public QWidget {
    Q_OBJECT

public:
    // The controls stand at their designed places measured from the page's design corner, so the
    // panel itself sits at that corner.
    explicit BoardPanel(BoardModel& model, QWidget* parent = nullptr);

    NumberSelection selection() const;
    void clearSelection();
    // The zodiac toggles carry the signs of this lunar year; their rows and numbers never move.
    void showZodiacYear(int year);

private:
    // Rewrites the entries whose text the model changed, and the total.
    void showLedger();
    void entryEdited(int number);
    void toggleSign(int row);
    void toggleSelectAll(bool ticked);
    void selectAll();

    std::array<QPushButton*, 12> m_signs{};
    std::array<QPushButton*, BetLedger::Size> m_numbers{};
    std::array<QLineEdit*, BetLedger::Size> m_entries{};
    // What each entry shows, as GBK: comparing against it finds the entries to rewrite without
    // converting any entry's text back.
    std::array<Text, BetLedger::Size> m_shown{};
    BoardModel& m_model;
    // Set while the panel itself writes the entries, so that only the user's edits reach the model.
    bool m_showing = false;
    QCheckBox* m_selectAll;
    QLabel* m_total;
    int m_zodiacYear;
};

} // namespace lorvane::ui
