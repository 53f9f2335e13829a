#pragma once

#include "tally/audit/doubts.h"
#include "tally/audit/tally_audit.h"

#include <QWidget>

#include <memory>

class QFont;
class QLabel;
class QListWidget;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace lorvane::ui {

class AuditRowModel;
struct ShownAudit;

// An audit made ready for the window: the slip laid into a document and coloured by row, with the
// doubts found in it. For a long slip that takes a while, so it can be made on any thread and
// handed to the window after.
struct PreparedAudit;
std::shared_ptr<PreparedAudit> prepareAudit(
    const TallyAudit& audit, const QFont& font, const std::vector<Doubt>& doubts = {});

// "统计明细": the slip of one tally as it was read, coloured by what each part of it gave, above the
// table of its rows. A click on a row selects the row's text in the slip. Not modal, so the
// bookmaker can keep it open beside the board while he checks the figures.
//
// Doubts (the places the tally may have read otherwise than the customer meant) are listed above
// the table, their rows marked in a colour of their own with the reason in the 疑问 column and in
// the tooltips; a click on a doubt selects its row.
//
// A tally with doubts can be held before anything of it is written: showHeldTally shows it at its
// first doubt with the buttons 计入 and 不计入, which end the hold and emit countHeld() or
// dropHeld(); and 按建议改写, for a doubt whose slip text has one plain reading, which ends it with
// rewriteHeld(). Closing the window, or showing another audit, while a tally is held drops it: nothing
// of a held tally is written unless the bookmaker says so.
class AuditWindow : public QWidget {
    Q_OBJECT

public:
    explicit AuditWindow(QWidget* parent = nullptr);
    ~AuditWindow() override;

    // Shows this audit in place of the one shown before.
    void showAudit(const TallyAudit& audit, const std::vector<Doubt>& doubts = {});
    // The same, prepared beforehand (with slipFont()); on the window's thread.
    void showPrepared(const std::shared_ptr<PreparedAudit>& prepared);
    // Shows a tally that is held until the bookmaker presses 计入 or 不计入, at its first doubt.
    void showHeldTally(const TallyAudit& audit, const std::vector<Doubt>& doubts);
    bool isHolding() const { return m_holding; }
    QFont slipFont() const;

signals:
    void countHeld(); // 计入: apply the held tally as it was read
    void dropHeld(); // 不计入, or closed: the board, the slip box and the book stay as they were
    void rewriteHeld(int doubt); // 按建议改写 at this doubt: its slip text rewritten and counted afresh

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void present(const std::shared_ptr<PreparedAudit>& prepared, bool held);
    void endHold(bool count);
    void showDoubt(int index);
    void selectRow(const QModelIndex& index);
    bool showToolTip(QEvent* event);
    // The rows over the slip character at this position, a line each; empty where no row lies.
    QString rowsAt(int position) const;
    // The position of the slip character under a point of the slip view, or -1.
    int characterAt(QPoint point) const;

    std::shared_ptr<const ShownAudit> m_audit;
    QPlainTextEdit* m_slip;
    QTableView* m_table;
    QLabel* m_summary;
    QListWidget* m_doubts;
    QWidget* m_heldStrip;
    QPushButton* m_countButton;
    QPushButton* m_dropButton;
    QPushButton* m_rewriteButton;
    AuditRowModel* m_model;
    bool m_holding = false;
};

} // namespace lorvane::ui
