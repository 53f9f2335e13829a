#include "ui/tally_page.h"

#include "board/board_notices.h"
#include "board/board_operations.h"
#include "customers/customer_desk.h"
#include "customers/customer_notices.h"
#include "tally/tally_engine.h"
#include "tally/tally_notices.h"
#include "text/gbk.h"
#include "ui/audit_window.h"
#include "ui/board_model.h"
#include "ui/board_panel.h"
#include "ui/book_model.h"
#include "ui/customer_list.h"
#include "ui/gbk_bridge.h"
#include "ui/long_slip.h"
#include "ui/settings_model.h"
#include "ui/window_notices.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

namespace lorvane::ui {

namespace {

// What the slip box shows before the first slip: how to write the two bet formats.
const QString FormatHelp = QStringLiteral(
    "　　两种格式具体说明：\n"
    "\n"
    "　　格式一：“各**”。\n"
    "\n"
    "　　支持自定义为：各80、各号100、各数150……。\n"
    "　　注意：\n"
    "　　1.下注金额前面必须含有“各”或“各号、各数”等关键字；\n"
    "　　2.金额必须为半角数字（如“各80”，不支持“各十五块”）；如果金额是负数（如：各-90），则表示各减90。。\n"
    "\n"
    "\n"
    "　　格式二：“号码=金额”。\n"
    "\n"
    "　　如“01=58 02=68发03=88财”。\n"
    "　　注意：\n"
    "　　1.“=”左右两边不能含有其它字符（如“01 = 50”将不能识别）；\n"
    "　　2.金额后面必须有其它字符隔开，如“01=58/02=68#”。\n"
    "\n"
    "　　支持两种格式混合统计。如“龙马各88，18=99发财”。\n");

} // namespace

TallyPage::TallyPage(
    WindowServices services, BoardModel& board, BookModel& book, const SettingsModel& settings, QWidget* parent)
    : DesignedPage(parent)
    , m_services(services)
    , m_board(board)
    , m_book(book)
    , m_settings(settings)
{
    m_panel = new BoardPanel(m_board, canvas());
    place(m_panel, QStringLiteral("boardPanel"), 0, 0, m_panel->width(), m_panel->height());

    m_customers = place(new CustomerList(canvas()), QStringLiteral("A列表框_用户"), 500, 65, 108, 448);
    m_slip
        = place(new QPlainTextEdit(FormatHelp, canvas()), QStringLiteral("A编辑框_单子"), 616, 65, 296, 448);

    auto* clearAll = place(new QPushButton(QStringLiteral("全清"), canvas()),
        QStringLiteral("A超级按钮_全清"), 500, 533, 72, 40);
    auto* clearSlipButton = place(new QPushButton(QStringLiteral("清单"), canvas()),
        QStringLiteral("A超级按钮_清单"), 585, 533, 72, 40);
    auto* subtract = place(new QPushButton(QStringLiteral("-减少"), canvas()),
        QStringLiteral("A超级按钮_减少"), 670, 533, 72, 40);
    m_amount = place(new QLineEdit(canvas()), QStringLiteral("A编辑框_增加减少金额"), 755, 533, 72, 40);
    auto* add = place(new QPushButton(QStringLiteral("+增加"), canvas()), QStringLiteral("A超级按钮_增加"),
        840, 533, 72, 40);
    auto* copy = place(new QPushButton(QStringLiteral("复制"), canvas()), QStringLiteral("A超级按钮_复制"),
        500, 589, 96, 40);
    auto* totalSlip = place(new QPushButton(QStringLiteral("显示总单"), canvas()),
        QStringLiteral("A超级按钮_显示总单"), 605, 589, 96, 40);
    auto* paste = place(new QPushButton(QStringLiteral("粘贴单子"), canvas()),
        QStringLiteral("A超级按钮_粘贴单子"), 710, 589, 96, 40);
    m_tallyButton = place(new QPushButton(QStringLiteral("统计"), canvas()), QStringLiteral("A超级按钮_统计"),
        816, 589, 96, 40);
    // Not one of the designed controls: it takes the free strip under 统计 and leaves every designed
    // place as it is.
    m_auditButton = place(new QPushButton(QStringLiteral("查看明细"), canvas()),
        QStringLiteral("A按钮_查看明细"), 816, 634, 96, 24);
    m_auditButton->setEnabled(false);
    auto* undo = place(new QPushButton(QStringLiteral("撤销上次统计"), canvas()),
        QStringLiteral("A按钮_撤销上次统计"), 710, 634, 96, 24);
    // Says when the book changed elsewhere under a board the user is working on.
    m_elsewhere = place(new QLabel(canvas()), QStringLiteral("A标签_别处改动"), 500, 634, 205, 24);
    m_elsewhere->setStyleSheet(QStringLiteral("color: #b00000"));

    // A tally applies its outcome to the board and saves it for the entry selected when it ends:
    // loading another customer or changing the board meanwhile would be overwritten by it, or
    // would have one customer's board stored under another's name.
    m_boardWriters = {m_customers, clearAll, subtract, add, totalSlip, paste, clearSlipButton, undo};

    connect(m_customers, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedCustomerRow() >= 0)
            entryClicked(selectedCustomerRow());
    });
    connect(totalSlip, &QPushButton::clicked, this, &TallyPage::showTotalSlip);
    connect(clearAll, &QPushButton::clicked, this, &TallyPage::clearBoard);
    connect(clearSlipButton, &QPushButton::clicked, this, &TallyPage::clearSlip);
    connect(subtract, &QPushButton::clicked, this, [this] { adjust(false); });
    connect(add, &QPushButton::clicked, this, [this] { adjust(true); });
    connect(copy, &QPushButton::clicked, this, &TallyPage::copyResultText);
    connect(paste, &QPushButton::clicked, this, &TallyPage::pasteSlip);
    connect(m_tallyButton, &QPushButton::clicked, this, &TallyPage::tally);
    connect(m_auditButton, &QPushButton::clicked, this, &TallyPage::showAudit);
    connect(undo, &QPushButton::clicked, this, &TallyPage::undoLastChange);
    connect(&m_tallyRun, &QFutureWatcher<std::optional<Outcome<TallyResult>>>::finished, this, &TallyPage::applyTally);
    connect(&m_auditPreparation, &QFutureWatcher<std::shared_ptr<PreparedAudit>>::finished, this,
        &TallyPage::auditPrepared);

    connect(&m_book, &BookModel::listsChanged, this, &TallyPage::showCustomerNames);
    connect(&m_board, &BoardModel::ownerChanged, this, &TallyPage::selectOwnerEntry);
    connect(&m_board, &BoardModel::slipChanged, this, &TallyPage::showSlip);
    connect(&m_book, &BookModel::customerChanged, this, &TallyPage::followBook);
    connect(&m_book, &BookModel::customerRenamed, this, &TallyPage::followRename);
    // The entry clicked while a slip was being counted for the one before is loaded once the
    // tally is over: counted afresh after teaching a word, it is not over yet.
    connect(this, &TallyPage::tallyFinished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!m_tallying && !m_held && m_entryAfterTally)
                loadEntryAfterTally();
        });
    });
    connect(&m_book, &BookModel::changedElsewhere, this, &TallyPage::followElsewhere);
    // Whatever the board shows next is what the book holds, or the user's own change to it.
    connect(&m_board, &BoardModel::ownerChanged, m_elsewhere, &QLabel::clear);
    connect(&m_settings, &SettingsModel::changed, this,
        [this] { m_panel->showZodiacYear(m_settings.zodiacYearInForce(m_services.clock)); });

    addSlipFeed();
    addKeys({clearAll, copy, totalSlip, paste, undo});
}

TallyPage::~TallyPage()
{
    // The computation holds only its own copies, but the page must not go while it still runs.
    m_tallyRun.waitForFinished();
    m_auditPreparation.waitForFinished();
}

void TallyPage::selectOwnerEntry()
{
    // The list says whose board it is; a board that belongs to nobody leaves no entry selected.
    const int position = m_book.positionOf(m_board.owner());
    const QSignalBlocker quiet(m_customers);
    if (position >= 0) {
        m_customers->setCurrentRow(position);
    } else {
        m_customers->clearSelection();
        m_customers->setCurrentRow(-1);
    }
}

namespace {

// A caption naming an entry: "统计给【%1】" with the name.
Text captionFor(std::string_view pattern, const Text& name)
{
    return fillNoticeText(Notice{MessageIcon::Question, "", pattern}, {name});
}

} // namespace

bool TallyPage::holdsUncountedSlip() const
{
    if (m_slip->toPlainText() == FormatHelp)
        return false;
    const Text box = slipText();
    if (isBlankSlip(box))
        return false;
    // Stamped with nothing after the stamp: a tally left it so.
    if (const std::optional<SlipStamp> stamp = lastTallyStamp(box);
        stamp && isBlankSlip(std::string_view(box).substr(stamp->end)))
        return false;
    // The slip the owner's row holds, as the box shows it.
    const std::optional<StoredFigures>& stored = m_board.board().stored;
    return !stored || multiLineToGbk(multiLineFromGbk(stored->slip)) != box;
}

void TallyPage::entryClicked(int row)
{
    const BoardOwner old = m_board.owner();
    if (m_book.positionOf(old) == row || !holdsUncountedSlip()) {
        loadEntry(row);
        return;
    }
    const Text& clicked = m_book.entries()[static_cast<std::size_t>(row)];
    // Only a customer's slip can be counted for him; any slip can go along or be dropped.
    TextList buttons;
    if (old.isCustomer())
        buttons.push_back(captionFor(notices::CountForOld, old.name()));
    const std::size_t takeAlong = buttons.size();
    buttons.push_back(captionFor(notices::TakeToNew, clicked));
    buttons.push_back(utf8ToGbk(notices::DropSlip));
    const Report question(notices::SlipNotCounted);
    // Enter and Escape keep the slip in the box: nothing is counted or dropped by accident.
    const std::size_t answer = m_services.prompter.choose(
        question.icon(), question.title(), question.text(), buttons, takeAlong, takeAlong);
    if (old.isCustomer() && answer == 0) {
        // The list says whose board is counted until the tally is over.
        selectOwnerEntry();
        m_entryAfterTally = row == 0 ? BoardOwner::total() : BoardOwner::customer(clicked);
        tally();
        return;
    }
    const Text slip = slipText();
    loadEntry(row);
    if (answer == takeAlong && m_book.positionOf(m_board.owner()) == row)
        m_board.setSlip(slip);
}

void TallyPage::loadEntryAfterTally()
{
    const BoardOwner owner = std::move(*m_entryAfterTally);
    m_entryAfterTally.reset();
    if (const int position = m_book.positionOf(owner); position >= 0)
        loadEntry(position);
}

void TallyPage::followRename(const Text& from, const Text& to)
{
    if (m_board.owner().isCustomer() && m_board.owner().name() == from)
        m_board.renameOwner(to);
    if (m_entryAfterTally && m_entryAfterTally->isCustomer() && m_entryAfterTally->name() == from)
        m_entryAfterTally = BoardOwner::customer(to);
}

void TallyPage::loadEntry(int row)
{
    Outcome<Board> loaded = m_book.loadBoard(row);
    if (!loaded) {
        // The board keeps its figures and its owner, and the list goes back to that owner: the
        // next save can only go where these figures came from.
        selectOwnerEntry();
        lorvane::showReports(m_services.prompter, loaded.reports());
        return;
    }
    if (loaded->owner.isTotal())
        m_panel->clearSelection();
    m_elsewhere->clear();
    m_board.load(std::move(*loaded));
}

void TallyPage::showTotalSlip()
{
    m_panel->clearSelection();
    m_elsewhere->clear();
    m_board.load(m_book.totalSlip());
}

void TallyPage::showSlip()
{
    if (m_slipFromBox)
        return;
    const QString slip = multiLineFromGbk(m_board.slip());
    m_slipInPart = hasLineTooLong(slip);
    m_slip->setReadOnly(m_slipInPart);
    m_slip->setPlainText(m_slipInPart ? linesCut(slip) : slip);
}

Text TallyPage::slipText() const
{
    return m_slipInPart ? m_board.slip() : multiLineToGbk(m_slip->toPlainText());
}

bool TallyPage::confirmSave(const Board& board, const BetLedger& before)
{
    // Emptied or typed lower by hand since it was loaded: the save would take the difference out of
    // the book, which only −减少, 清除数据 and 撤销 do without asking.
    if (!board.owner.isCustomer() || !board.stored)
        return true;
    const std::optional<LoweredTotals> lowered = loweredByHand(before, board.stored->ledger, board.ledger);
    if (!lowered)
        return true;
    const Report question(notices::SaveLowersStored,
        {board.owner.name(), integerToText(lowered->stored), integerToText(lowered->saved),
            integerToText(lowered->stored - lowered->saved)});
    const TextList buttons{utf8ToGbk(notices::SaveAnyway), utf8ToGbk(notices::DoNotSave)};
    return m_services.prompter.choose(question.icon(), question.title(), question.text(), buttons, 1, 1) == 0;
}

std::optional<Board> TallyPage::saveBoard(
    Board board, JournalKind kind, const Text& countedSlip, const BetLedger& before)
{
    if (!confirmSave(board, before))
        return std::nullopt;
    Outcome<std::optional<SavedBoard>> saved = [&] {
        const QScopedValueRollback<bool> saving(m_saving, true);
        return m_book.saveBoard(board, BoardChange{kind, countedSlip, m_services.clock.now()});
    }();
    lorvane::showReports(m_services.prompter, saved.reports());
    if (!saved)
        return std::nullopt;
    m_elsewhere->clear();
    // The figures as the book now holds them, which include what another window saved meanwhile;
    // the slip stays the one this window shows.
    if (*saved) {
        board.ledger = std::move((*saved)->board.ledger);
        board.stored = std::move((*saved)->board.stored);
    }
    return board;
}

void TallyPage::followBook(const Text& name)
{
    // The board's own save needs no reload; and a tally under way lays its own board down.
    if (m_saving || m_tallying)
        return;
    const BoardOwner& owner = m_board.owner();
    if (owner.isTotal()) {
        m_board.load(m_book.totalSlip());
    } else if (owner.isCustomer() && (name.empty() || name == owner.name())) {
        // Cleared elsewhere: a board kept from before would bring the old figures back with the
        // next save.
        if (const int position = m_book.positionOf(owner); position > 0)
            loadEntry(position);
    }
}

void TallyPage::followElsewhere(bool listsMoved)
{
    if (listsMoved) {
        {
            const QSignalBlocker quiet(m_customers);
            m_customers->clear();
            m_customers->addItems(m_book.shownEntries());
        }
        selectOwnerEntry();
    }
    // A tally under way lays its own board down, and saves into what the book holds by then.
    if (m_tallying || m_held)
        return;
    const BoardOwner owner = m_board.owner();
    const int position = m_book.positionOf(owner);
    if (owner.isCustomer() && position < 0) {
        const QString name = fromGbk(owner.name());
        showElsewhere(QStringLiteral("【%1】已不在账本中").arg(name),
            QStringLiteral("【%1】已在别处删除或改名，这里的数字不会再保存给他。").arg(name));
        return;
    }
    if (position < 0)
        return;
    Outcome<Board> now = m_book.loadBoard(position);
    if (!now)
        return;
    const Board& board = m_board.board();
    if (board.stored && now->stored && now->stored->ledger.entries() == board.stored->ledger.entries())
        return;
    // Figures the user has not touched since they were loaded or saved follow the book; the slip
    // box is the user's and stays. Touched ones stay as they are: their save adds the user's
    // change to what the book holds by then.
    if (board.stored && board.ledger.entries() == board.stored->ledger.entries()) {
        m_board.setLedger(now->ledger);
        m_board.setStored(std::move(now->stored));
        m_elsewhere->clear();
        return;
    }
    if (owner.isTotal()) {
        showElsewhere(QStringLiteral("账本已在别处改动"), QStringLiteral("账本已在别处改动，点“显示总单”可看最新总单。"));
    } else {
        const QString name = fromGbk(owner.name());
        showElsewhere(QStringLiteral("【%1】已在别处改动，保存时累加").arg(name),
            QStringLiteral("【%1】的数据已在别处改动：这里的改动保存时加在账本最新的数字上。").arg(name));
    }
}

void TallyPage::showElsewhere(const QString& brief, const QString& whole)
{
    m_elsewhere->setToolTip(whole);
    m_elsewhere->setText(m_elsewhere->fontMetrics().elidedText(brief, Qt::ElideMiddle, m_elsewhere->width()));
}

void TallyPage::showCustomerNames(bool afterChange)
{
    {
        const QSignalBlocker quiet(m_customers);
        m_customers->clear();
        m_customers->addItems(m_book.shownEntries());
    }
    // The board's owner stays selected wherever the list now has him, his board and the slip box
    // as they are.
    const BoardOwner& owner = m_board.owner();
    if (m_book.positionOf(owner) >= 0 || !owner.isCustomer()) {
        selectOwnerEntry();
        // At the start the total entry shows the whole book, and the box keeps its help. A book
        // that holds nothing leaves the board untouched, blank rather than 49 zeros.
        if (!afterChange && owner.isTotal()) {
            Board total = m_book.totalSlip();
            const auto& amounts = total.ledger.entries();
            if (std::any_of(
                    amounts.begin(), amounts.end(), [](const Text& amount) { return amount != "0"; })) {
                m_board.setLedger(total.ledger);
                m_board.setStored(std::move(total.stored));
            }
        }
        return;
    }
    // Deleted: the list says ★总单★, and the board shows what that means, so no customer's figures
    // stay under a name that is gone. A tally under way lays its own board down.
    {
        const QSignalBlocker quiet(m_customers);
        m_customers->setCurrentRow(0);
    }
    if (!m_tallying) {
        m_panel->clearSelection();
        m_board.load(m_book.totalSlip());
    }
}

void TallyPage::tally()
{
    // One tally at a time: a second press while one runs, or while its questions and messages
    // are open, would count the slip twice over the same board.
    if (m_tallying)
        return;
    m_tallying = true;

    takeSlipFromBox();
    // The box as it stands is what is stored and stamped, even when only its new part is counted.
    const Text& slip = m_board.slip();
    const CountedBefore counted = m_book.lookUpCountedSlip(m_board.owner(), slip);
    CountAnswer answer = CountAnswer::CountAgain;
    if (const std::optional<CountQuestion> asked = countQuestion(counted)) {
        const std::size_t cancel = asked->buttons.size() - 1;
        const std::size_t chosen = m_services.prompter.choose(asked->question.icon(), asked->question.title(),
            asked->question.text(), asked->buttons, cancel, cancel);
        answer = asked->answers[std::min(chosen, cancel)];
    }
    const std::optional<CountDecision> decided = decideCount(counted, answer);
    if (!decided) {
        m_tallying = false;
        emit tallyFinished();
        return;
    }
    holdBoard(true);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);

    // Following today's date, the lunar new year may have passed since the board last showed its
    // signs.
    const SettingsValues& settings = m_settings.values();
    const int zodiacYear = m_settings.zodiacYearInForce(m_services.clock);
    m_panel->showZodiacYear(zodiacYear);
    TallyInput input;
    input.slip = slip;
    input.countFrom = decided->countFrom;
    input.keywordText = settings.keywords;
    input.autoClear = settings.autoClear;
    input.filterBrackets = settings.filterBrackets;
    input.time = m_services.clock.now();
    input.ledger = m_board.ledger();
    input.zodiacYear = zodiacYear;
    input.audit = true;
    input.doubts = true;
    input.taughtWords = settings.taughtWords;
    m_run = TallyRun{std::move(input), m_board.owner(), m_board.board().stored, decided->countedBefore};
    startTallyRun();
}

void TallyPage::startTallyRun()
{
    // A pure computation on its own copies, so the window keeps painting and answering meanwhile.
    m_tallyRun.setFuture(QtConcurrent::run(
        [compute = m_compute, input = m_run.input]() -> std::optional<Outcome<TallyResult>> {
            try {
                return compute(input);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }));
}

void TallyPage::applyTally()
{
    std::optional<Outcome<TallyResult>> outcome = m_tallyRun.result();
    QGuiApplication::restoreOverrideCursor();
    bool openAudit = false;
    if (!outcome) {
        // The board and the slip box keep what they had: nothing of a failed tally is applied.
        showNotice(m_services.prompter, notices::TallyFailed);
    } else if (!outcome->ok()) {
        showReports(outcome->reports(), openAudit);
    } else if (!outcome->value().doubts.empty()) {
        // Nothing is written before the bookmaker has read what the tally doubts.
        m_held = std::move(*outcome);
        // An audit window in view shows this tally, not the one before it (rewritten, or the last
        // counted), while the question is open.
        if (m_auditWindow != nullptr && m_auditWindow->isVisible())
            showHeldInAuditWindow(false);
        switch (askAboutDoubts()) {
        case DoubtAnswer::Count:
            commitTally(takeHeld());
            return;
        case DoubtAnswer::Drop:
            dropHeld();
            break;
        case DoubtAnswer::Look:
            // The audit window ends the hold with 计入 or 不计入; the tally goes on until then.
            holdInAuditWindow();
            return;
        case DoubtAnswer::Rewrite:
            rewriteAndRecount();
            return;
        case DoubtAnswer::Teach:
            dropHeld();
            if (teachUnknownWord()) {
                // Counted afresh with the word it now knows; nothing of the held tally was written.
                endTally(false);
                tally();
                return;
            }
            break;
        }
    } else {
        commitTally(std::move(*outcome));
        return;
    }
    endTally(openAudit);
}

void TallyPage::endTally(bool openAudit)
{
    m_run = TallyRun();
    holdBoard(false);
    m_tallying = false;
    if (openAudit)
        showAudit();
    emit tallyFinished();
}

Outcome<TallyResult> TallyPage::takeHeld()
{
    Outcome<TallyResult> held = std::move(*m_held);
    m_held.reset();
    return held;
}

void TallyPage::dropHeld()
{
    takeHeld();
    // The audit window in view goes back to the last tally counted.
    if (m_auditWindow != nullptr && m_auditWindow->isVisible())
        refreshAudit(false);
}

const Doubt* TallyPage::unknownWordDoubt() const
{
    const std::vector<Doubt>& doubts = m_held->value().doubts;
    const auto found = std::find_if(doubts.begin(), doubts.end(),
        [](const Doubt& d) { return d.kind == DoubtKind::UnknownWord && !d.word.empty(); });
    return found == doubts.end() ? nullptr : &*found;
}

TallyPage::DoubtAnswer TallyPage::askAboutDoubts()
{
    const std::vector<Doubt>& doubts = m_held->value().doubts;
    const Report question(notices::SlipDoubted, {integerToText(static_cast<std::int64_t>(doubts.size())),
        doubts.front().reason});
    TextList buttons{utf8ToGbk(notices::CountAsRead), utf8ToGbk(notices::LookAtDoubts),
        utf8ToGbk(notices::DoNotCountDoubted)};
    const Doubt* unknown = unknownWordDoubt();
    if (unknown != nullptr)
        buttons.push_back(utf8ToGbk("教会“") + unknown->word + utf8ToGbk("”"));
    const bool rewrite = anyRewrite(doubts);
    if (rewrite)
        buttons.push_back(utf8ToGbk(notices::RewriteAsSuggested));
    // Enter looks, Escape leaves everything as it was: counting a doubted slip must be chosen.
    const std::size_t answer = m_services.prompter.choose(question.icon(), question.title(), question.text(),
        buttons, 1, 2);
    switch (answer) {
    case 0:
        return DoubtAnswer::Count;
    case 1:
        return DoubtAnswer::Look;
    default:
        break;
    }
    if (unknown != nullptr && answer == 3) {
        m_wordToTeach = unknown->word;
        return DoubtAnswer::Teach;
    }
    if (rewrite && answer == buttons.size() - 1)
        return DoubtAnswer::Rewrite;
    return DoubtAnswer::Drop;
}

void TallyPage::rewriteAndRecount(std::size_t only)
{
    // Nothing of the held tally was written. The box says what is counted now, so that the board
    // and the slip stored with it agree; the rules that count it are the same.
    const Outcome<TallyResult> held = takeHeld();
    std::vector<Doubt> doubts = held.value().doubts;
    if (only < doubts.size())
        doubts = {doubts[only]};
    // The journal keeps what the customer sent beside what is counted.
    if (m_run.originalSlip.empty())
        m_run.originalSlip = m_run.input.slip;
    m_run.input = rewrittenInput(m_run.input, doubts);
    m_board.setSlip(m_run.input.slip);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    startTallyRun();
}

bool TallyPage::teachUnknownWord()
{
    // Asked while the held outcome is still there to name the word.
    if (!m_wordToTeach)
        return false;
    const Text word = *m_wordToTeach;
    m_wordToTeach.reset();
    const Report prompt(notices::TeachWordPrompt, {word});
    const std::optional<Text> meaning
        = m_services.input.askText(prompt.title(), prompt.text(), Text());
    if (!meaning || trimSpaces(*meaning).empty())
        return false;
    // The settings page teaches it: written to the file and in force at once, or refused with why.
    return m_teach && m_teach(word, trimSpaces(*meaning));
}

void TallyPage::showHeldInAuditWindow(bool hold)
{
    ensureAuditWindow();
    const TallyResult& held = m_held->value();
    if (hold)
        m_auditWindow->showHeldTally(held.audit, held.doubts);
    else
        m_auditWindow->showAudit(held.audit, held.doubts);
    m_shownAudit = -1;
}

void TallyPage::holdInAuditWindow()
{
    showHeldInAuditWindow(true);
    m_auditToFront = true;
    raiseAuditWindow();
    emit tallyHeld();
}

void TallyPage::heldAnswered(bool count)
{
    if (!m_held)
        return;
    if (count) {
        commitTally(takeHeld());
        return;
    }
    takeHeld();
    endTally(false);
}

void TallyPage::commitTally(Outcome<TallyResult> outcome)
{
    TallyResult& result = outcome.value();
    // Stored first, for the owner the tally started with: a tally the book did not take leaves the
    // board and the slip box as they were, so counting it again once the book works counts it once.
    if (!result.countedNothing
        && !confirmSave(Board{result.ledger, Text(), m_run.owner, m_run.stored}, m_run.input.ledger)) {
        endTally(false);
        return;
    }
    // What the tally read stays with the page; the rest goes to the book.
    auto audit = std::make_shared<const TallyAudit>(std::move(result.audit));
    std::vector<Doubt> doubts = std::move(result.doubts);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_book.storeTally(m_run, std::move(outcome),
        [this, audit = std::move(audit), doubts = std::move(doubts)](Outcome<Board> stored) mutable {
            QGuiApplication::restoreOverrideCursor();
            bool openAudit = false;
            applyStored(std::move(stored), std::move(audit), std::move(doubts), openAudit);
            endTally(openAudit);
        });
}

void TallyPage::applyStored(
    Outcome<Board> stored, std::shared_ptr<const TallyAudit> audit, std::vector<Doubt> doubts, bool& openAudit)
{
    // Not taken by the book, or a slip without a single bet: nothing stored, stamped or journaled,
    // and the slip stays in the box for the clerk to read.
    if (!stored) {
        showReports(stored.reports(), openAudit);
        return;
    }
    if (stored->owner.isCustomer())
        m_elsewhere->clear();
    // Laid on the board whose figures it counted on, even if the lists were refilled meanwhile;
    // the slip box shows the slip as the tally leaves it (cleared or stamped).
    m_board.load(std::move(*stored));
    m_audit = std::move(audit);
    m_auditDoubts = std::move(doubts);
    ++m_auditNumber;
    m_auditButton->setEnabled(true);
    // An audit window left open would otherwise explain a board that is no longer there.
    // It follows without raising itself: the board it explains must stay in view.
    if (m_auditWindow != nullptr && m_auditWindow->isVisible())
        refreshAudit(false);
    showReports(stored.reports(), openAudit);
    if (!m_slipInPart) {
        m_slip->moveCursor(QTextCursor::End);
        m_slip->verticalScrollBar()->setValue(m_slip->verticalScrollBar()->maximum());
    }
}

void TallyPage::showReports(const Reports& reports, bool& openAudit)
{
    // Every bad amount gives the same box; the last of them offers the audit, which shows where
    // each of them lies.
    const auto lastBad = std::find_if(
        reports.rbegin(), reports.rend(), [](const Report& r) { return r.is(notices::BadAmount); });
    for (auto it = reports.begin(); it != reports.end(); ++it) {
        if (lastBad != reports.rend() && it == std::prev(lastBad.base())) {
            openAudit = showNotice(m_services.prompter, notices::BadAmountOpenAudit, MessageButtons::YesNo)
                == MessageAnswer::Yes;
        } else {
            showReport(m_services.prompter, *it);
        }
    }
}

namespace {

// Up to this size the window lays the slip out at once, unnoticed; a longer one is laid out beside
// the window, which meanwhile stays free, and shown when it is ready.
constexpr std::size_t AuditLaidOutAtOnce = 64 << 10;

} // namespace

void TallyPage::showAudit()
{
    refreshAudit(true);
}

void TallyPage::refreshAudit(bool toFront)
{
    if (!m_audit)
        return;
    // While a tally is held the window shows that one, with its 计入 and 不计入.
    if (m_held)
        return;
    m_auditToFront = m_auditToFront || toFront;
    ensureAuditWindow();
    if (m_shownAudit == m_auditNumber) {
        raiseAuditWindow();
    } else if (m_audit->slip.size() < AuditLaidOutAtOnce) {
        m_auditWindow->showAudit(*m_audit, m_auditDoubts);
        m_shownAudit = m_auditNumber;
        raiseAuditWindow();
    } else if (!m_auditPreparation.isRunning()) {
        startAuditPreparation();
    }
}

void TallyPage::ensureAuditWindow()
{
    if (m_auditWindow != nullptr)
        return;
    // A window of its own, but a child of the page: it goes when the main window goes.
    m_auditWindow = new AuditWindow(this);
    connect(m_auditWindow, &AuditWindow::countHeld, this, [this] { heldAnswered(true); });
    connect(m_auditWindow, &AuditWindow::dropHeld, this, [this] { heldAnswered(false); });
    connect(m_auditWindow, &AuditWindow::rewriteHeld, this, [this](int doubt) {
        if (!m_held || doubt < 0 || static_cast<std::size_t>(doubt) >= m_held->value().doubts.size())
            return;
        rewriteAndRecount(static_cast<std::size_t>(doubt));
    });
}

void TallyPage::startAuditPreparation()
{
    m_preparedAudit = m_auditNumber;
    m_auditPreparation.setFuture(QtConcurrent::run(
        [audit = m_audit, doubts = m_auditDoubts, font = m_auditWindow->slipFont()]()
            -> std::shared_ptr<PreparedAudit> {
            try {
                return prepareAudit(*audit, font, doubts);
            } catch (const std::exception&) {
                return nullptr; // out of memory: the board stands, only its explanation is missing
            }
        }));
}

void TallyPage::auditPrepared()
{
    const std::shared_ptr<PreparedAudit> prepared = m_auditPreparation.result();
    // A tally that ended meanwhile has an audit of its own, and that is the one to show.
    if (m_preparedAudit != m_auditNumber) {
        startAuditPreparation();
        return;
    }
    if (!prepared || m_held)
        return;
    m_auditWindow->showPrepared(prepared);
    m_shownAudit = m_preparedAudit;
    raiseAuditWindow();
}

void TallyPage::raiseAuditWindow()
{
    m_auditWindow->show();
    if (m_auditToFront) {
        m_auditWindow->raise();
        m_auditWindow->activateWindow();
    }
    m_auditToFront = false;
}

void TallyPage::holdBoard(bool held)
{
    m_tallyButton->setEnabled(!held);
    m_panel->setEnabled(!held);
    for (QWidget* writer : m_boardWriters)
        writer->setEnabled(!held);
    m_slip->setReadOnly(held || m_slipInPart);
}

void TallyPage::undoLastChange()
{
    const BoardOwner owner = m_board.owner();
    if (!owner.isCustomer()) {
        showNotice(m_services.prompter, notices::UndoNeedsCustomer);
        return;
    }
    const std::optional<Report> question = m_book.undoQuestion(owner.name());
    if (!question) {
        showReport(m_services.prompter, Report(notices::NothingToUndo, {owner.name()}));
        return;
    }
    if (showReport(m_services.prompter, *question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    Outcome<Board> undone = [&] {
        const QScopedValueRollback<bool> saving(m_saving, true);
        return m_book.undoLast(owner.name());
    }();
    if (!undone) {
        lorvane::showReports(m_services.prompter, undone.reports());
        return;
    }
    m_panel->clearSelection();
    m_board.load(std::move(*undone));
}

void TallyPage::adjust(bool upward)
{
    BetLedger after = m_board.ledger();
    if (const Status done = adjustSelected(after, m_panel->selection(), toGbk(m_amount->text()), upward);
        !done) {
        lorvane::showReports(m_services.prompter, done.reports());
        return;
    }
    // The journal says what was added or taken, and where.
    const Text note = adjustmentNote(m_panel->selection(), toGbk(m_amount->text()), upward).value_or(Text());
    m_panel->clearSelection();
    // The slip box of this moment is stored with the figures; the board changes only once the
    // book has them, so a failed save can be repeated without adding twice.
    takeSlipFromBox();
    if (!m_board.owner().isCustomer()) {
        m_board.setLedger(after);
        return;
    }
    Board adjusted = m_board.board();
    adjusted.ledger = std::move(after);
    std::optional<Board> stored = saveBoard(std::move(adjusted), JournalKind::Adjust, note, m_board.ledger());
    if (!stored)
        return;
    m_board.setLedger(stored->ledger);
    m_board.setStored(std::move(stored->stored));
}

void TallyPage::takeSlipFromBox()
{
    const QScopedValueRollback<bool> fromBox(m_slipFromBox, true);
    m_board.setSlip(slipText());
}

void TallyPage::clearBoard()
{
    m_panel->clearSelection();
    BetLedger empty;
    m_board.setLedger(empty);
}

void TallyPage::clearSlip()
{
    // The board first takes what the box holds, so that a change from there always shows.
    takeSlipFromBox();
    m_board.setSlip(Text());
}

void TallyPage::pasteSlip()
{
    takeIncoming(m_services.clipboard.text());
}

void TallyPage::copyResultText()
{
    const Text& total = m_board.totalCaption();
    if (!hasTallyResult(total)) {
        showNotice(m_services.prompter, notices::NothingToCopy);
        return;
    }
    // Copied under the name the figures belong to, whatever the list shows.
    const BoardOwner& owner = m_board.owner();
    const Text& name = owner.isTotal() ? totalEntryText() : owner.name();
    m_services.clipboard.setText(resultText(m_board.ledger(), total, name, m_services.clock.now()));
}

int TallyPage::selectedCustomerRow() const
{
    const QList<QListWidgetItem*> selected = m_customers->selectedItems();
    return selected.isEmpty() ? -1 : m_customers->row(selected.first());
}

} // namespace lorvane::ui
