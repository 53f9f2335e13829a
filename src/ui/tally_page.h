#pragma once

#include "board/board_operations.h"
#include "settings/settings_store.h"
#include "tally/bet_ledger.h"
#include "tally/tally_engine.h"
#include "ui/designed_page.h"
#include "ui/window_services.h"

#include <QStringList>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lorvane::ui {

class SettingsPage;

// Page 1, " 报单统计 ": the slip box, the number board and the commands that work them.
class TallyPage : public DesignedPage {
public:
    TallyPage(WindowServices services, const SettingsPage& settings, SettingsStore& store,
        QWidget* parent = nullptr);

    // Fills the customer list and selects entry 0, the total entry.
    void showCustomerNames(const QStringList& names);

private:
    void tally();
    void recomputeTotal();
    void toggleSign(int row);
    void toggleSelectAll(bool ticked);
    void selectAll();
    void clearSelection();
    void adjust(bool upward);
    void clearBoard();
    void clearSlip();
    void pasteSlip();
    void copyResultText();

    BetLedger ledger() const;
    // Writes the entries whose text differs; each write recomputes the total on its own.
    void showLedger(const BetLedger& before, const BetLedger& after);
    NumberSelection selection() const;
    int selectedCustomerRow() const;
    Text selectedCustomerName() const;

    WindowServices m_services;
    const SettingsPage& m_settings;
    SettingsStore& m_store;
    TallyEngine m_engine;
    bool m_tallying = false;

    std::array<QPushButton*, 12> m_signs{};
    std::array<QPushButton*, BetLedger::Size> m_numbers{};
    std::array<QLineEdit*, BetLedger::Size> m_entries{};
    QCheckBox* m_selectAll;
    QLabel* m_total;
    QListWidget* m_customers;
    QPlainTextEdit* m_slip;
    QLineEdit* m_amount;
    QPushButton* m_tallyButton;
};

} // namespace lorvane::ui
