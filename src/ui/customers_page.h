#pragma once

#include "customers/customer_desk.h"
#include "customers/settlement.h"
#include "ui/designed_page.h"
#include "ui/window_services.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace lorvane::ui {

class AccountsWindow;
class BookModel;
class SettingsModel;

// Page 3, " 用户中心 ": the customer list, the settlement grid and the customer commands, which
// change the book through its model; the page follows every change the book tells of.
class CustomersPage : public DesignedPage {
    Q_OBJECT

public:
    // 结算 settles the selected entry at the settlement odds in force in `settings`; odds typed and
    // passed are stored and put in force there.
    CustomersPage(
        WindowServices services, BookModel& book, SettingsModel& settings, QWidget* parent = nullptr);

    // The odds in force as loaded at start-up; checked as if typed.
    void showSettlementOddsInForce();

    int selectedRow() const;

protected:
    // A page nobody looks at is brought up to date when it is shown.
    void showEvent(QShowEvent* event) override;

private:
    // Fills the list and selects entry 0, the total entry, triggering nothing.
    void showCustomerNames();
    // Selects an entry as the program does, triggering nothing.
    void selectCustomer(int row);
    // Shows what the book holds for the selected entry, now or, while hidden, when next shown.
    void showSelected();
    // Shows an entry in the grid and the slip box.
    void showPage(const CustomerPageView& view);
    void followElsewhere(bool listsMoved);
    // Each asks its question first, and the book changes only with the answer.
    void addCustomer();
    void renameCustomer();
    void deleteCustomer();
    void clearCustomerData();
    bool confirmed(const std::optional<Report>& question);
    std::optional<Text> askName(const NameQuestion& question);
    void apply(const PageCommandOutcome& outcome);
    void setCustomerButtonsEnabled(bool enabled);
    void settle();
    void checkWinningNumber();
    void checkSettlementOdds();
    // 结账/账目: the draw cycle's window, made when first asked for.
    void openAccounts();

    WindowServices m_services;
    BookModel& m_book;
    SettingsModel& m_settings;
    // A stored change came while the page was hidden.
    bool m_stale = false;

    QListWidget* m_customers;
    QTableWidget* m_grid;
    QPlainTextEdit* m_slip;
    QPushButton* m_delete;
    QPushButton* m_rename;
    QLineEdit* m_settlementOdds;
    QLineEdit* m_winningNumber;
    // The last odds typed could not be written to the settings file.
    bool m_settlementOddsUnsaved = false;
    AccountsWindow* m_accounts = nullptr;
};

} // namespace lorvane::ui
