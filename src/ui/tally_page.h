#pragma once

#include "customers/customer_desk.h"
#include "settings/settings_store.h"
#include "tally/tally_command.h"
#include "ui/designed_page.h"
#include "ui/window_services.h"

#include <QFutureWatcher>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lorvane::ui {

class AuditWindow;
struct PreparedAudit;
class BoardPanel;

// Page 1, " 报单统计 ": the slip box, the shared number board and the commands that work them.
class TallyPage : public DesignedPage {
    Q_OBJECT

public:
    // The page places the board at its designed corner; the board stays shared with every page.
    TallyPage(WindowServices services, BoardPanel& board, SettingsStore& store, QWidget* parent = nullptr);
    ~TallyPage() override;

    // Fills the customer list and selects entry 0, the total entry, triggering nothing.
    void showCustomerNames(const QStringList& names);
    // Puts a customer's stored board, or the total slip, on the board and into the slip box.
    void showBoardFill(const BoardFill& fill);
    // The slip box as the core holds texts: GBK with CR LF.
    Text slipText() const;
    // The keyword box and the auto-clear box of the settings page, as the user left them.
    void setTallyOptions(const Text& keywordText, bool autoClear);

    // Opens the audit window on the last tally, or brings it to the front showing that tally.
    void showAudit();

    // Whether a tally is under way (started and its outcome not yet fully applied).
    bool isTallying() const { return m_tallying; }

    // The computation a tally runs, normally the core's tallySlip; a test hands in one that fails.
    using TallyFunction = std::function<TallyOutcome(const TallyInput&)>;
    void setTallyFunction(TallyFunction compute) { m_compute = std::move(compute); }

signals:
    // The user selected this entry of the customer list.
    void customerSelected(int row);
    // 显示总单 was clicked.
    void totalSlipRequested();
    // A tally finished for the customer in this row of the list (never the total entry); the
    // slip box still holds the tallied slip.
    void tallied(int customerRow);
    // +增加 or -减少 changed the board; `row` is the selected entry of the list, whatever it is.
    void adjusted(int row);
    // A tally's outcome has been applied and its messages shown (or its failure reported).
    void tallyFinished();

private:
    void startAuditPreparation();
    void auditPrepared();
    void raiseAuditWindow();
    void tally();
    void applyTally();
    void showReports(const Reports& reports, bool& openAudit);
    void setBusy(bool busy);
    void adjust(bool upward);
    void clearBoard();
    void clearSlip();
    void pasteSlip();
    void copyResultText();

    int selectedCustomerRow() const;
    Text selectedCustomerName() const;

    WindowServices m_services;
    BoardPanel& m_board;
    SettingsStore& m_store;
    Text m_keywordText;
    bool m_autoClear = true;
    bool m_tallying = false;
    TallyFunction m_compute = tallySlip;
    QFutureWatcher<std::optional<TallyOutcome>> m_tallyRun;

    QListWidget* m_customers;
    QPlainTextEdit* m_slip;
    QLineEdit* m_amount;
    QPushButton* m_tallyButton;
    QPushButton* m_auditButton;
    // What the last tally read, bet by bet; its window is made on first use and kept. The audits
    // are numbered, so that the window knows which one it holds and a preparation which one it
    // made.
    std::shared_ptr<const TallyAudit> m_audit;
    int m_auditNumber = 0;
    int m_shownAudit = -1;
    int m_preparedAudit = -1;
    AuditWindow* m_auditWindow = nullptr;
    QFutureWatcher<std::shared_ptr<PreparedAudit>> m_auditPreparation;
    // What writes the board or says whose board it is; held still while a tally runs.
    std::vector<QWidget*> m_boardWriters;
};

} // namespace lorvane::ui
