#pragma once

#include "customers/settlement.h"
#include "settings/settings_store.h"
#include "ui/designed_page.h"
#include "ui/window_services.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace lorvane::ui {

class SettingsModel;

// Page 3, " 用户中心 ": the customer list, the settlement grid and the customer commands. The
// commands change the book, which the window holds, so the page only says which entry they are
// for and shows what the window hands back.
class CustomersPage : public DesignedPage {
    Q_OBJECT

public:
    // 结算 settles at the settlement odds in force in `settings`; odds typed and passed are stored in
    // `store` and put in force.
    CustomersPage(
        WindowServices services, SettingsModel& settings, SettingsStore& store, QWidget* parent = nullptr);

    // Fills the list and selects entry 0, the total entry, triggering nothing.
    void showCustomerNames(const QStringList& names);
    // Selects an entry as the program does, triggering nothing.
    void selectCustomer(int row);
    // Shows an entry in the grid and the slip box; 结算 settles what is shown here.
    void showPage(const CustomerPageView& view);
    // The odds in force as loaded at start-up; checked as if typed.
    void showSettlementOddsInForce();

    int selectedRow() const;
    // The selected entry as the list shows it; empty without a selection.
    QString selectedText() const;

signals:
    // The user selected an entry of the list.
    void customerSelected(int row);
    void addCustomerClicked();
    void renameCustomerClicked(int row);
    void deleteCustomerClicked(int row);
    void clearCustomerDataClicked(int row);

private:
    void setCustomerButtonsEnabled(bool enabled);
    void settle();
    void checkWinningNumber();
    void checkSettlementOdds();

    WindowServices m_services;
    SettingsModel& m_settings;
    SettingsStore& m_store;
    CustomerPageView m_shown;

    QListWidget* m_customers;
    QTableWidget* m_grid;
    QPlainTextEdit* m_slip;
    QPushButton* m_delete;
    QPushButton* m_rename;
    QLineEdit* m_settlementOdds;
    QLineEdit* m_winningNumber;
    // The last odds typed could not be written to the settings file.
    bool m_settlementOddsUnsaved = false;
};

} // namespace lorvane::ui
