#pragma once

#include "tally/audit/tally_audit.h"

#include <QWidget>

#include <memory>

class QFont;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QTableView;

namespace lorvane::ui {

class AuditRowModel;
struct ShownAudit;

// An audit made ready for the window: the slip laid into a document and coloured by row. For a
// long slip that takes a while, so it can be made on any thread and handed to the window after.
struct PreparedAudit;
std::shared_ptr<PreparedAudit> prepareAudit(const TallyAudit& audit, const QFont& font);

// "统计明细": the slip of one tally as it was read, coloured by what each part of it gave, above the
// table of its rows. A click on a row selects the row's text in the slip. Not modal, so the
// bookmaker can keep it open beside the board while he checks the figures.
class AuditWindow : public QWidget {
    Q_OBJECT

public:
    explicit AuditWindow(QWidget* parent = nullptr);
    ~AuditWindow() override;

    // Shows this audit in place of the one shown before.
    void showAudit(const TallyAudit& audit);
    // The same, prepared beforehand (with slipFont()); on the window's thread.
    void showPrepared(const std::shared_ptr<PreparedAudit>& prepared);
    QFont slipFont() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    AuditRowModel* m_model;
};

} // namespace lorvane::ui
