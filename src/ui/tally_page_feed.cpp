// Page 1's quick hands for a busy evening: slips straight from the chat, the sender found by the
// name the message begins with, and a key for every frequent button.

#include "tally/slip_sender.h"
#include "ui/board_model.h"
#include "ui/book_model.h"
#include "ui/gbk_bridge.h"
#include "ui/page_keys.h"
#include "ui/settings_model.h"
#include "ui/tally_page.h"
#include "ui/window_notices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace lorvane::ui {

namespace {

const QString KnownSenderStyle = QStringLiteral("background: #ffe066; color: #000000; font-weight: bold; padding: 0 4px");
const QString UnknownSenderStyle = QStringLiteral("background: #ffd0d0; color: #000000; padding: 0 4px");

} // namespace

void TallyPage::addSlipFeed()
{
    // The strip between the tab bar and the list and slip box is free in the design; the new
    // controls take it and every designed place stays.
    m_find = place(new QLineEdit(canvas()), QStringLiteral("A编辑框_找用户"), 500, 36, 108, 26);
    m_find->setPlaceholderText(QStringLiteral("找用户"));
    m_find->setToolTip(QStringLiteral("输入名字找用户，回车选中（") + keys::findCustomer().caption + QStringLiteral("）"));
    m_watchBox = place(new QCheckBox(QStringLiteral("监听剪贴板"), canvas()), QStringLiteral("A选择框_监听剪贴板"),
        616, 36, 100, 26);
    m_watchBox->setToolTip(QStringLiteral("勾选后，在聊天窗口复制的单子自动放进单子框；按“统计”才统计。"));
    m_waitingLabel = place(new QLabel(canvas()), QStringLiteral("A标签_待统计"), 716, 36, 64, 26);
    m_waitingLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    m_senderLabel = place(new QLabel(canvas()), QStringLiteral("A标签_来单用户"), 780, 36, 68, 26);
    m_addSender = place(new QPushButton(QStringLiteral("添加用户"), canvas()), QStringLiteral("A按钮_添加用户"),
        848, 36, 64, 26);
    m_addSender->hide();

    connect(m_watchBox, &QCheckBox::toggled, this, &TallyPage::watchClipboardChosen);
    connect(&m_settings, &SettingsModel::changed, this, &TallyPage::followWatchSetting);
    connect(m_addSender, &QPushButton::clicked, this, &TallyPage::addSender);
    connect(m_find, &QLineEdit::textEdited, this, &TallyPage::findCustomer);
    connect(m_find, &QLineEdit::returnPressed, this, [this] {
        if (const int row = m_customers->currentRow(); row >= 0 && row != selectedCustomerRow())
            m_customers->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    });
    // What frees the box: a tally that counted it, 清单, another entry loaded (the slip given up),
    // the box emptied by hand.
    connect(this, &TallyPage::tallyFinished, this, &TallyPage::feedWaiting);
    connect(&m_board, &BoardModel::slipChanged, this, &TallyPage::feedWaiting);
    connect(m_slip, &QPlainTextEdit::textChanged, this, &TallyPage::feedWaiting);
    // The highlighted sender names whose slip the box holds; another owner's board is not his.
    connect(&m_board, &BoardModel::ownerChanged, this, [this] {
        const BoardOwner& owner = m_board.owner();
        if (!m_shownSender.empty() && !(owner.isCustomer() && owner.name() == m_shownSender))
            showSender(Text(), false);
    });
}

void TallyPage::addKeys(const KeyedButtons& buttons)
{
    giveKeys(this, m_tallyButton, keys::tally());
    giveKeys(this, buttons.paste, keys::paste());
    giveKeys(this, buttons.undo, keys::undo());
    giveKeys(this, buttons.copy, keys::copy());
    giveKeys(this, buttons.totalSlip, keys::totalSlip());
    giveKeys(this, buttons.clearAll, keys::clearAll(), [this, clearAll = buttons.clearAll] {
        if (!clearAll->isEnabled())
            return;
        if (holdsUncountedSlip()
            && showNotice(m_services.prompter, notices::ClearWithSlipWaiting, MessageButtons::YesNo)
                != MessageAnswer::Yes)
            return;
        clearAll->click();
    });
    onKeys(this, keys::findCustomer(), [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    QList<QKeySequence> claimed;
    for (const PageKey& key : {keys::tally(), keys::paste(), keys::undo(), keys::copy(), keys::totalSlip(),
             keys::clearAll(), keys::findCustomer()})
        claimed += key.keys;
    claimKeys(this, claimed);
}

void TallyPage::followWatchSetting()
{
    const bool on = m_settings.values().watchClipboard;
    {
        const QSignalBlocker quiet(m_watchBox);
        m_watchBox->setChecked(on);
    }
    if (on == m_watching)
        return;
    m_watching = on;
    if (!on) {
        m_services.clipboard.watch({});
        return;
    }
    m_feed.startFrom(m_services.clipboard.text());
    m_services.clipboard.watch([page = QPointer<TallyPage>(this)] {
        if (page)
            page->clipboardChanged();
    });
}

bool TallyPage::boxFree() const
{
    return !m_tallying && !m_held && !holdsUncountedSlip();
}

void TallyPage::clipboardChanged()
{
    const Text text = m_services.clipboard.text();
    switch (m_feed.offer(text, m_services.clipboard.isOwn(text), boxFree(), m_settings.values().keywords)) {
    case SlipFeed::Arrival::IntoBox:
        takeIncoming(text);
        emit slipArrived();
        break;
    case SlipFeed::Arrival::Waiting:
        showWaiting(false);
        break;
    case SlipFeed::Arrival::Refused:
        showWaiting(true);
        break;
    case SlipFeed::Arrival::Own:
    case SlipFeed::Arrival::Repeat:
    case SlipFeed::Arrival::NotASlip:
        break;
    }
}

void TallyPage::feedWaiting()
{
    // Looked at once the event that may have freed the box is over: inside it the box and the
    // board may not agree yet.
    if (m_feed.waiting() == 0 || m_feedLooked)
        return;
    m_feedLooked = true;
    QTimer::singleShot(0, this, [this] {
        m_feedLooked = false;
        if (m_feed.waiting() == 0 || !boxFree())
            return;
        const std::optional<Text> next = m_feed.takeNext();
        showWaiting(false);
        takeIncoming(*next);
        emit slipArrived();
    });
}

void TallyPage::takeIncoming(const Text& slip)
{
    const SettingsValues& settings = m_settings.values();
    const SlipSender sender = slipSender(slip, m_book.entries(),
        tableWords(m_settings.zodiacYearInForce(m_services.clock), settings.keywords, settings.taughtWords));
    // The sender's board first: loading it puts his last slip in the box, which this one replaces.
    // A sender the book does not know is nobody on the list: the slip goes to the total entry,
    // where 统计 stores nothing, rather than onto the board of whoever was selected before.
    if (!sender.name.empty()) {
        const int row = sender.known ? m_book.positionOf(BoardOwner::customer(sender.name)) : 0;
        if (row >= 0 && row != selectedCustomerRow()) {
            {
                const QSignalBlocker quiet(m_customers);
                m_customers->setCurrentRow(row);
            }
            loadEntry(row);
        }
    }
    takeSlipFromBox();
    m_board.setSlip(withoutSender(slip, sender));
    showSender(sender.name, sender.known);
}

void TallyPage::showSender(const Text& name, bool known)
{
    m_shownSender = known ? name : Text();
    m_senderLabel->setText(fromGbk(name));
    m_senderLabel->setToolTip(name.empty() ? QString()
            : known ? QStringLiteral("单子来自【%1】，已选中。").arg(fromGbk(name))
                    : QStringLiteral("单子开头的【%1】不在用户列表里。").arg(fromGbk(name)));
    m_senderLabel->setStyleSheet(name.empty() ? QString() : known ? KnownSenderStyle : UnknownSenderStyle);
    m_addSender->setVisible(!name.empty() && !known);
    m_addSender->setToolTip(known || name.empty() ? QString() : QStringLiteral("把【%1】添加为用户，单子给他。").arg(fromGbk(name)));
    m_addSender->setProperty("sender", fromGbk(name));
}

void TallyPage::showWaiting(bool refused)
{
    const std::size_t waiting = m_feed.waiting();
    // A slip refused must not pass unseen: the label says so until the line moves.
    m_waitingLabel->setText(waiting == 0 ? QString()
            : refused                    ? QStringLiteral("已满 %1").arg(waiting)
                                         : QStringLiteral("待统计 %1").arg(waiting));
    m_waitingLabel->setToolTip(refused
            ? fromGbk(Report(notices::SlipsWaitingFull, {integerToText(static_cast<std::int64_t>(waiting))}).text())
            : QString());
}

void TallyPage::addSender()
{
    const Text name = toGbk(m_addSender->property("sender").toString());
    if (name.empty())
        return;
    const PageCommandOutcome added = m_book.addCustomer(name);
    lorvane::showReports(m_services.prompter, added.reports());
    if (!added)
        return;
    // The slip goes to the new customer, without his name now that the book knows it.
    const Text slip = slipText();
    const int row = m_book.positionOf(BoardOwner::customer(name));
    if (row > 0) {
        {
            const QSignalBlocker quiet(m_customers);
            m_customers->setCurrentRow(row);
        }
        loadEntry(row);
    }
    takeIncoming(slip);
}

void TallyPage::findCustomer(const QString& typed)
{
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty())
        return;
    const QStringList& shown = m_book.shownEntries();
    int found = -1;
    // A name that begins with what is typed comes before one that only holds it.
    for (int row = 1; row < shown.size() && found < 0; ++row) {
        if (shown[row].startsWith(wanted, Qt::CaseInsensitive))
            found = row;
    }
    for (int row = 1; row < shown.size() && found < 0; ++row) {
        if (shown[row].contains(wanted, Qt::CaseInsensitive))
            found = row;
    }
    if (found < 0)
        return;
    // Shown, not yet chosen: Enter chooses it, as a click would.
    m_customers->setCurrentRow(found, QItemSelectionModel::NoUpdate);
    m_customers->scrollToItem(m_customers->item(found));
}

} // namespace lorvane::ui
