#pragma once

// Keys for the buttons a clerk presses dozens of times an evening. A key works while its page is
// shown and does what a click does: a button held still (a tally under way) answers to no key.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QWidget;

namespace lorvane::ui {

struct PageKey {
    QList<QKeySequence> keys;
    QString caption; // as the tooltip and the help page name it: "Ctrl+Enter 或 F5"
};

// The keys of the window, each named once for its action, its tooltip and the test that presses it.
namespace keys {
PageKey tally(); // 统计
PageKey paste(); // 粘贴单子
PageKey undo(); // 撤销上次统计
PageKey copy(); // 复制
PageKey totalSlip(); // 显示总单
PageKey clearAll(); // 全清
PageKey findCustomer(); // the customer list's find box
PageKey page(int index); // Ctrl+1 … Ctrl+6
} // namespace keys

// The button answers to the keys while `page` is shown, and its tooltip names them. `press`, when
// given, runs instead of the click (it decides itself whether to click).
void giveKeys(QWidget* page, QAbstractButton* button, const PageKey& key, std::function<void()> press = {});
// Runs `action` on the keys while `page` is shown.
void onKeys(QWidget* page, const PageKey& key, std::function<void()> action);

// The page's edit boxes let these keys through to the page instead of taking them for their own
// editing (Ctrl+Z there would undo typing, not the last tally).
void claimKeys(QWidget* page, const QList<QKeySequence>& keys);

} // namespace lorvane::ui
