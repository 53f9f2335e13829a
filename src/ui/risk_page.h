#pragma once

#include "risk/risk_desk.h"
#include "settings/settings_store.h"
#include "ui/designed_page.h"
#include "ui/window_services.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lorvane::ui {

class BoardModel;
class RiskChart;

// Page 2, " 风险评估 ": the risk grid, its summary labels and parameters, and the same risks as a
// chart that takes the grid's place at the press of a button.
class RiskPage : public DesignedPage {
    Q_OBJECT

public:
    // The page reads the shared board at each assessment and stores the odds and rebate in `store`.
    RiskPage(
        WindowServices services, const BoardModel& board, SettingsStore& store, QWidget* parent = nullptr);

    // The odds and rebate the settings file holds (start-up): in use from now on and shown in their boxes.
    void setRiskParameters(const RiskParameters& parameters);

private:
    void assessRisk();
    void applyCustomKeep();
    void copyReportUp();
    void saveRiskParameters();
    void toggleChart();
    void showAssessment();

    WindowServices m_services;
    const BoardModel& m_board;
    SettingsStore& m_store;
    RiskDesk m_desk;

    QTableWidget* m_grid;
    std::array<QLabel*, 6> m_values{};
    QLineEdit* m_odds;
    QLineEdit* m_rebate;
    QLineEdit* m_keep;
    RiskChart* m_chart;
    QPushButton* m_chartToggle;
};

} // namespace lorvane::ui
