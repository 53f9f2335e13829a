#pragma once

#include "customers/draw_book.h"
#include "ui/window_services.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lorvane::ui {

class BookModel;
class DrawChart;
class SettingsModel;

// 账目: the draw cycle's window, opened from page 3. Closes a draw (结账) and takes the last one
// back, lists the closed draws and the selected draw's line of every customer, records payments
// (收款/付款), copies statements, and charts the result per draw: the bookmaker's, or the selected
// customer's. It changes the book only through its model, and follows every change the book tells
// of.
class AccountsWindow : public QWidget {
    Q_OBJECT

public:
    AccountsWindow(WindowServices services, BookModel& book, SettingsModel& settings, QWidget* parent = nullptr);

    // Reads the book again and shows it: the draws (the selected one kept, else the last), its
    // lines, the balances, the chart; and proposes the next draw's name and the odds in force.
    void refresh();

    void closeDraw();
    void undoClose();
    // 收款 (received) and 付款 (paid out) of the amount typed, for the customer selected in the
    // balances.
    void recordPayment(bool received);
    void undoPayment();
    void setRebateRate();
    void copyStatement();
    void copyAllStatements();

    DrawChart* chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLines();
    void showChart();
    std::optional<DrawSummary> selectedDraw() const;
    std::optional<Text> selectedCustomer() const;

    WindowServices m_services;
    BookModel& m_book;
    SettingsModel& m_settings;

    std::vector<DrawSummary> m_draws;
    std::vector<DrawLine> m_lines;
    std::vector<Balance> m_balances;

    QLineEdit* m_name;
    QLineEdit* m_number;
    QLineEdit* m_odds;
    QLineEdit* m_rebate;
    QTableWidget* m_drawTable;
    QTableWidget* m_lineTable;
    QTableWidget* m_balanceTable;
    QLineEdit* m_amount;
    QLineEdit* m_customerRate;
    DrawChart* m_chart;
};

} // namespace lorvane::ui
