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
class SettingsModel;

// Page 2, " 风险评估 ": the risk grid, its summary labels and parameters, and the same risks as a
// chart that takes the grid's place at the press of a button.
class RiskPage : public DesignedPage {
    Q_OBJECT

public:
    // The page reads the shared board and the odds and rebate in force at each assessment, and
    // saves new odds and rebate through `settings`, which puts them in force.
    RiskPage(
        WindowServices services, const BoardModel& board, SettingsModel& settings, QWidget* parent = nullptr);

private:
    RiskParameters parametersInForce() const;
    // The boxes show the odds and rebate in force whenever those change (the start, a save).
    void showParametersInForce();
    void assessRisk();
    void applyCustomKeep();
    void copyReportUp();
    void saveRiskParameters();
    void toggleChart();
    void makeCells();
    void showAssessment();

    WindowServices m_services;
    const BoardModel& m_board;
    SettingsModel& m_settings;
    RiskParameters m_shownInForce;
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
