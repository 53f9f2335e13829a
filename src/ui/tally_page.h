#pragma once

#include "board/board.h"
#include "customers/journal.h"
#include "customers/slip_counting.h"
#include "tally/tally_slip.h"
#include "ui/designed_page.h"
#include "ui/slip_feed.h"
#include "ui/window_services.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace lorvane::ui {

class AuditWindow;
struct PreparedAudit;
class BoardModel;
class BoardPanel;
class BookModel;
class SettingsModel;

// Page 1, " 报单统计 ": the slip box, the shared number board and the commands that work them.
class TallyPage : public DesignedPage {
    Q_OBJECT

public:
    // The page shows the shared board and places its panel at the designed corner; the book gives
    // the customer list and stores what the board's owner tallies; the settings in force say how
    // to count.
    TallyPage(WindowServices services, BoardModel& board, BookModel& book, const SettingsModel& settings,
        QWidget* parent = nullptr);
    ~TallyPage() override;

    // The slip box as the core holds texts: GBK with CR LF. A long slip shown only in part reads
    // whole from the board.
    Text slipText() const;

    // Opens the audit window on the last tally, or brings it to the front showing that tally.
    void showAudit();

    // Whether a tally is under way (started and its outcome not yet fully applied).
    bool isTallying() const { return m_tallying; }

    // The computation a tally runs, normally the core's tallySlip; a test hands in one that fails.
    using TallyFunction = std::function<Outcome<TallyResult>(const TallyInput&)>;
    void setTallyFunction(TallyFunction compute) { m_compute = std::move(compute); }

    // Teaches the tally a word (GBK word and meaning), saying why when it cannot; true when taught.
    using Teacher = std::function<bool(const Text& word, const Text& meaning)>;
    void setTeacher(Teacher teach) { m_teach = std::move(teach); }

signals:
    // A tally's outcome has been applied and its messages shown (or its failure reported).
    void tallyFinished();
    // A tally with doubts waits in the audit window for 计入 or 不计入.
    void tallyHeld();
    // 监听剪贴板 ticked or unticked by the user; the settings keep it and say so back.
    void watchClipboardChosen(bool on);
    // A slip from the chat is in the box, its sender selected (or offered, or none).
    void slipArrived();

private:
    void showCustomerNames(bool afterChange);
    void selectOwnerEntry();
    // A click on an entry of the list: a slip the box holds that was not counted is counted for
    // the board's owner, taken along or dropped, as the user answers, before the entry loads.
    void entryClicked(int row);
    bool holdsUncountedSlip() const;
    void loadEntryAfterTally();
    void followRename(const Text& from, const Text& to);
    void loadEntry(int row);
    void showTotalSlip();
    void showSlip();
    void takeSlipFromBox();
    // A save that would lower the stored figures other than by the command itself (`before` is the
    // board before it) is asked about first; false when declined.
    bool confirmSave(const Board& board, const BetLedger& before);
    // Stores the board for its owner with the journal entry of the change, as confirmSave allows:
    // the board as stored (for a customer's board: with what others saved meanwhile), or nothing
    // when it was declined or the book did not take it (the failure shown); then nothing of the
    // change may be applied.
    std::optional<Board> saveBoard(
        Board board, JournalKind kind, const Text& countedSlip, const BetLedger& before);
    void followBook(const Text& name);
    // The book changed in another window, script or computer.
    void followElsewhere(bool listsMoved);
    // A brief line under the buttons, the whole sentence as its tooltip.
    void showElsewhere(const QString& brief, const QString& whole);
    void startAuditPreparation();
    void auditPrepared();
    void raiseAuditWindow();
    // The window shows the last tally; brought to the front only when the user asked for it.
    void refreshAudit(bool toFront);
    void tally();
    // Runs the tally of m_tallyInput away from the window; applyTally takes it up.
    void startTallyRun();
    // 按建议改写: the box rewritten as the doubts suggest, and counted afresh for the same owner.
    // With `only`, the rewrite of that doubt alone.
    void rewriteAndRecount(std::size_t only = std::size_t(-1));
    void applyTally();
    // Stores the counted tally away from the window (see BookModel::storeTally), then applies it
    // and ends the tally.
    void commitTally(Outcome<TallyResult> outcome);
    void applyStored(Outcome<Board> stored, std::shared_ptr<const TallyAudit> audit, std::vector<Doubt> doubts,
        bool& openAudit);
    void endTally(bool openAudit);
    // A tally with doubts is held, nothing of it written, until the bookmaker answers.
    enum class DoubtAnswer { Count, Look, Drop, Teach, Rewrite };
    DoubtAnswer askAboutDoubts();
    Outcome<TallyResult> takeHeld();
    void dropHeld();
    const Doubt* unknownWordDoubt() const;
    bool teachUnknownWord();
    // The held tally in the audit window: held there with 计入 and 不计入, or only shown.
    void showHeldInAuditWindow(bool hold);
    void holdInAuditWindow();
    void heldAnswered(bool count);
    void ensureAuditWindow();
    void undoLastChange();
    void showReports(const Reports& reports, bool& openAudit);
    // Holds still whatever writes the board or says whose it is.
    void holdBoard(bool held);
    void adjust(bool upward);
    void clearBoard();
    void clearSlip();
    void pasteSlip();
    void copyResultText();

    int selectedCustomerRow() const;

    // Slips straight from the chat, the sender found by name, and the keys (tally_page_feed.cpp).
    struct KeyedButtons {
        QPushButton* clearAll;
        QPushButton* copy;
        QPushButton* totalSlip;
        QPushButton* paste;
        QPushButton* undo;
    };
    void addSlipFeed();
    void addKeys(const KeyedButtons& buttons);
    void followWatchSetting();
    void clipboardChanged();
    // The box is free for a slip: empty, or holding one counted, and no tally under way.
    bool boxFree() const;
    // Brings the next waiting slip in once the box is free; looked at after the events that free it.
    void feedWaiting();
    // Puts a slip from the chat or the clipboard in the box, its known sender selected first.
    void takeIncoming(const Text& slip);
    void showSender(const Text& name, bool known);
    void showWaiting(bool refused);
    void addSender();
    void findCustomer(const QString& typed);

    SlipFeed m_feed;
    QCheckBox* m_watchBox = nullptr;
    QLabel* m_waitingLabel = nullptr;
    QLabel* m_senderLabel = nullptr;
    QPushButton* m_addSender = nullptr;
    QLineEdit* m_find = nullptr;
    Text m_shownSender;
    bool m_watching = false;
    bool m_feedLooked = false;

    WindowServices m_services;
    BoardModel& m_board;
    BookModel& m_book;
    const SettingsModel& m_settings;
    BoardPanel* m_panel;
    bool m_tallying = false;
    TallyFunction m_compute = tallySlip;
    Teacher m_teach;
    // The tally under way: what it counts, for whom, and what its store checks.
    TallyRun m_run;
    QFutureWatcher<std::optional<Outcome<TallyResult>>> m_tallyRun;
    // A slip with lines too long to lay out shows only in part, read-only; the board holds it whole.
    bool m_slipInPart = false;
    // Set while the board takes the slip from the box, which then needs no new text.
    bool m_slipFromBox = false;
    // Set while the board is being stored, so that its own save does not reload it.
    bool m_saving = false;
    // The entry clicked while the slip was counted for the customer before it, loaded afterwards.
    std::optional<BoardOwner> m_entryAfterTally;

    QListWidget* m_customers;
    QPlainTextEdit* m_slip;
    QLineEdit* m_amount;
    QPushButton* m_tallyButton;
    QPushButton* m_auditButton;
    QLabel* m_elsewhere;
    // What the last tally read, bet by bet; its window is made on first use and kept. The audits
    // are numbered, so that the window knows which one it holds and a preparation which one it
    // made.
    std::shared_ptr<const TallyAudit> m_audit;
    std::vector<Doubt> m_auditDoubts;
    // A tally held for its doubts, and the word the bookmaker chose to teach.
    std::optional<Outcome<TallyResult>> m_held;
    std::optional<Text> m_wordToTeach;
    int m_auditNumber = 0;
    int m_shownAudit = -1;
    int m_preparedAudit = -1;
    bool m_auditToFront = false;
    AuditWindow* m_auditWindow = nullptr;
    QFutureWatcher<std::shared_ptr<PreparedAudit>> m_auditPreparation;
    // What writes the board or says whose board it is; held still while a tally runs.
    std::vector<QWidget*> m_boardWriters;
};

} // namespace lorvane::ui
