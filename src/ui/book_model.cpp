/*
 * Puts one mutex, m_use, between the pages and the customer book: a command locks it, asks the
 * desk or the store, and emits its signals before returning, still holding the lock. The mutex is
 * recursive, so a slot run directly by such a signal can call back into the model. A tally's store
 * takes the same mutex on a worker thread; its outcome returns through m_storing to tallyStored,
 * which signals and then calls the waiting callback.
 */
#include "ui/book_model.h"

#include "ui/gbk_bridge.h"
#include "tally/tally_notices.h"
#include "ui/window_notices.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace lorvane::ui {

BookModel::BookModel(BookStore& store, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_desk(store)
    , m_clock(clock)
{
    connect(&m_storing, &QFutureWatcher<Outcome<Board>>::finished, this, &BookModel::tallyStored);
}

BookModel::~BookModel()
{
    // The worker reaches the mutex and the desk through its captured pointer, so it must end
    // before any member is destroyed.
    m_storing.waitForFinished();
}

int BookModel::positionOf(const BoardOwner& owner) const
{
    if (owner.isTotal())
        return 0;
    if (!owner.isCustomer())
        return -1;
    // The search skips the total entry, so a customer whose name equals that entry's text is not
    // taken for it. The distance still counts from the start: in {total, A, B}, B gives 2.
    const auto found = std::find(m_entries.begin() + 1, m_entries.end(), owner.name());
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

void BookModel::watchElsewhere(int intervalMs)
{
    if (!m_watch) {
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, &BookModel::lookElsewhere);
    }
    // The mark is taken now, so the first look only sees what changed after it.
    {
        const std::lock_guard use(m_use);
        // An unreadable mark leaves m_mark as it was; if that is empty, the first look that reads
        // one only records it.
        if (const Outcome<std::int64_t> mark = m_store.changeMark())
            m_mark = *mark;
    }
    m_watch->start(intervalMs);
}

void BookModel::lookElsewhere()
{
    // A store under way is looked past: the next look sees what changed meanwhile. A book that
    // cannot be read now is said by the next command that needs it; a look is silent.
    std::unique_lock use(m_use, std::try_to_lock);
    // Both tests are needed: the lock can be free before the worker has taken it, or after it has
    // ended while tallyStored has yet to hand out the outcome.
    if (!use.owns_lock() || isStoring())
        return;
    const Outcome<std::int64_t> mark = m_store.changeMark();
    if (!mark)
        return;
    // Any difference counts, not just a higher mark. With 7 held and 9 read, pages are told once;
    // the next look reads 9 again and stays silent.
    const bool moved = m_mark && *mark != *m_mark;
    m_mark = *mark;
    if (!moved)
        return;
    TextList entries = m_desk.fillCustomerLists();
    const bool listsMoved = entries != m_entries;
    if (listsMoved)
        setEntries(std::move(entries));
    emit changedElsewhere(listsMoved);
}

void BookModel::refillLists()
{
    const std::lock_guard use(m_use);
    setEntries(m_desk.fillCustomerLists());
    emit listsChanged(false);
}

void BookModel::setEntries(TextList entries)
{
    // Both lists are rebuilt together, so that one position means the same entry in either.
    m_entries = std::move(entries);
    m_shownEntries.clear();
    m_shownEntries.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const Text& entry : m_entries)
        m_shownEntries.push_back(fromGbk(entry));
}

NameQuestion BookModel::addCustomerQuestion() const
{
    const std::lock_guard use(m_use);
    return m_desk.addCustomerQuestion();
}

std::optional<NameQuestion> BookModel::renameQuestion(int position) const
{
    const std::lock_guard use(m_use);
    return m_desk.renameQuestion(position);
}

std::optional<Report> BookModel::deleteQuestion(int position) const
{
    const std::lock_guard use(m_use);
    return m_desk.deleteQuestion(position);
}

std::optional<Report> BookModel::clearQuestion(int position) const
{
    const std::lock_guard use(m_use);
    return m_desk.clearQuestion(position);
}

void BookModel::announce(const PageCommandOutcome& outcome)
{
    if (!outcome)
        return;
    if (outcome->lists) {
        setEntries(*outcome->lists);
        emit listsChanged(true);
    }
    // Clearing changes what is stored without touching the lists; the board may hold those figures.
    if (outcome->stored)
        emit customerChanged(*outcome->stored);
}

PageCommandOutcome BookModel::addCustomer(const std::optional<Text>& name)
{
    const std::lock_guard use(m_use);
    PageCommandOutcome added = m_desk.addCustomer(name);
    announce(added);
    return added;
}

PageCommandOutcome BookModel::renameCustomer(int position, const std::optional<Text>& name)
{
    const std::lock_guard use(m_use);
    // Read before the rename, since afterwards the desk can no longer give the old name for this
    // position.
    const std::optional<Text> old = m_desk.nameAt(position);
    PageCommandOutcome renamed = m_desk.renameCustomer(position, name);
    if (renamed && old && name)
        emit customerRenamed(*old, *name);
    announce(renamed);
    return renamed;
}

PageCommandOutcome BookModel::deleteCustomer(int position)
{
    const std::lock_guard use(m_use);
    PageCommandOutcome deleted = m_desk.deleteCustomer(position);
    announce(deleted);
    return deleted;
}

PageCommandOutcome BookModel::clearCustomerData(int position)
{
    const std::lock_guard use(m_use);
    PageCommandOutcome cleared = m_desk.clearCustomerData(position, m_clock.now());
    announce(cleared);
    return cleared;
}

CustomerPageView BookModel::customerPage(int position)
{
    const std::lock_guard use(m_use);
    return m_desk.showCustomerPage(position);
}

Outcome<CustomerPageView> BookModel::settle(
    int position, std::string_view winningNumber, std::string_view odds)
{
    const std::lock_guard use(m_use);
    CustomerPageView view = m_desk.showCustomerPage(position);
    const Outcome<Settlement> settled = lorvane::settle(view.grid, winningNumber, odds);
    if (!settled)
        return Outcome<CustomerPageView>::failed(settled.reports());
    // The settlement goes into the view just read and returned here; nothing is stored, so no
    // signal is sent.
    applySettlement(view.grid, *settled);
    return view;
}

Outcome<Board> BookModel::loadBoard(int position)
{
    const std::lock_guard use(m_use);
    // totalSlip locks m_use a second time on this thread, which only a recursive mutex allows.
    if (position == 0)
        return totalSlip();
    return m_desk.loadCustomerToBoard(position);
}

Board BookModel::totalSlip()
{
    const std::lock_guard use(m_use);
    return m_desk.showTotalSlip();
}

Outcome<std::optional<SavedBoard>> BookModel::saveBoard(const Board& board, const BoardChange& change)
{
    const std::lock_guard use(m_use);
    Outcome<std::optional<SavedBoard>> saved = m_desk.saveBoardToCustomer(board, change);
    // Two checks: the save succeeded, and an entry was written. A board no customer owns succeeds
    // with nothing inside and signals nothing.
    if (saved && *saved)
        emit customerChanged(board.owner.name());
    return saved;
}

CountedBefore BookModel::lookUpCountedSlip(const BoardOwner& owner, const Text& slip)
{
    const std::lock_guard use(m_use);
    return lorvane::lookUpCountedSlip(m_desk, owner, slip, ReadStamps::Yes);
}

void BookModel::storeTally(TallyRun run, Outcome<TallyResult> tallied, std::function<void(Outcome<Board>)> done)
{
    // The owner is copied before run is moved into the task, and the callback is set before the
    // future, so that tallyStored finds both however soon the worker ends.
    m_storingFor = run.owner;
    m_storeDone = std::move(done);
    m_storing.setFuture(QtConcurrent::run([this, run = std::move(run), tallied = std::move(tallied)]() mutable {
        const std::lock_guard use(m_use);
        // An exception leaving the task would be kept by Qt and thrown again at whoever waits for
        // or reads the result.
        try {
            return lorvane::storeTally(m_desk, run, std::move(tallied));
        } catch (const std::exception&) {
            // Out of memory before the book was asked, or while its answer was read: nothing of
            // the tally is applied, and the journal says whether it was stored.
            return Outcome<Board>::failed({Report(notices::TallyFailed)});
        }
    }));
}

void BookModel::tallyStored()
{
    Outcome<Board> stored = m_storing.result();
    // Taken out and cleared before anything is called: isStoring() is then false, and the callback
    // may itself start the next store.
    std::function<void(Outcome<Board>)> done = std::move(m_storeDone);
    m_storeDone = nullptr;
    if (stored && m_storingFor.isCustomer())
        emit customerChanged(m_storingFor.name());
    if (done)
        done(std::move(stored));
}

void BookModel::waitForStore()
{
    // Waits for the worker only. The finished signal still arrives through the event loop, so the
    // callback may not have run when this returns.
    m_storing.waitForFinished();
}

std::optional<Report> BookModel::undoQuestion(const Text& name)
{
    const std::lock_guard use(m_use);
    return m_desk.undoQuestion(name);
}

Outcome<Board> BookModel::undoLast(const Text& name)
{
    const std::lock_guard use(m_use);
    Outcome<Board> undone = m_desk.undoLast(name, m_clock.now());
    if (undone)
        emit customerChanged(name);
    return undone;
}

} // namespace lorvane::ui
