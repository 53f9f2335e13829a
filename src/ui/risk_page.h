#pragma once

#include "ui/designed_page.h"

class QLineEdit;
class QTableWidget;

namespace lorvane::ui {

// Page 2, " 风险评估 ": the risk grid, its summary labels and parameters. The assessment itself
// arrives with the risk table; until then the page shows its designed, empty state.
class RiskPage : public DesignedPage {
public:
    explicit RiskPage(QWidget* parent = nullptr);

    // The odds and rebate as the settings file holds them (start-up).
    void showRiskParameters(const QString& odds, const QString& rebate);

private:
    QTableWidget* m_grid;
    QLineEdit* m_odds;
    QLineEdit* m_rebate;
};

} // namespace lorvane::ui
