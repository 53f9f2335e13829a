#pragma once

#include "ui/designed_page.h"

#include <QStringList>

class QLineEdit;
class QListWidget;

namespace lorvane::ui {

// Page 3, " 用户中心 ": the customer list, the settlement grid and the customer commands, which
// arrive with the customer database; until then the page shows its designed state.
class CustomersPage : public DesignedPage {
public:
    explicit CustomersPage(QWidget* parent = nullptr);

    // Fills the list and selects entry 0, the total entry.
    void showCustomerNames(const QStringList& names);
    void showSettlementOdds(const QString& odds);

private:
    QListWidget* m_customers;
    QLineEdit* m_settlementOdds;
};

} // namespace lorvane::ui
