#include "customers/customer_desk.h"

#include "board/board_operations.h"
#include "text/gbk.h"

namespace lorvane {

const Text& totalEntryText()
{
    static const Text text = gbkText("★总单★");
    return text;
}

CustomerDesk::CustomerDesk(BookStore& store)
    : m_store(store)
{
}

TextList CustomerDesk::fillCustomerLists()
{
    // A book that cannot be read leaves the total entry alone in the lists.
    Outcome<TextList> names = m_store.listNames();
    m_names = names ? std::move(*names) : TextList();
    TextList entries;
    entries.reserve(m_names.size() + 1);
    entries.push_back(totalEntryText());
    entries.insert(entries.end(), m_names.begin(), m_names.end());
    return entries;
}

std::optional<Text> CustomerDesk::nameAt(int position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > m_names.size())
        return std::nullopt;
    return m_names[static_cast<std::size_t>(position - 1)];
}

bool CustomerDesk::isKnownName(const Text& name) const
{
    for (const Text& known : m_names) {
        if (known == name)
            return true;
    }
    return false;
}

NameQuestion CustomerDesk::addCustomerQuestion() const
{
    return {
        utf8ToGbk(notices::AddCustomerPrompt.title), utf8ToGbk(notices::AddCustomerPrompt.prompt), Text()};
}

std::optional<NameQuestion> CustomerDesk::renameQuestion(int position) const
{
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return std::nullopt;
    return NameQuestion{utf8ToGbk(notices::RenameCustomerPrompt.title),
        utf8ToGbk(notices::RenameCustomerPrompt.prompt), *name};
}

std::optional<Report> CustomerDesk::deleteQuestion(int position) const
{
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return std::nullopt;
    return Report(notices::ConfirmDelete, {*name});
}

std::optional<Report> CustomerDesk::clearQuestion(int position) const
{
    if (position == 0)
        return Report(notices::ConfirmClearAll);
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return std::nullopt;
    return Report(notices::ConfirmClear, {*name});
}

PageCommandOutcome CustomerDesk::addCustomer(const std::optional<Text>& name)
{
    if (!name || name->empty())
        return PageCommandOutcome::failed({});
    if (isKnownName(*name))
        return notices::DuplicateName;
    // The book decides again under its lock: another window may have added the name meanwhile.
    if (const Status inserted = m_store.insertCustomer(*name); !inserted)
        return inserted.has(notices::DuplicateName) ? notices::DuplicateName : notices::AddFailed;
    PageChange outcome;
    outcome.lists = fillCustomerLists();
    // New rows come last, so the last entry is the new customer.
    const int last = static_cast<int>(outcome.lists->size()) - 1;
    outcome.select = last;
    outcome.page = showCustomerPage(last);
    return outcome;
}

PageCommandOutcome CustomerDesk::renameCustomer(int position, const std::optional<Text>& newName)
{
    const std::optional<Text> oldName = nameAt(position);
    if (!oldName)
        return PageCommandOutcome::failed({});
    if (!newName || newName->empty())
        return PageCommandOutcome::failed({});
    // The old name is in the list too, so keeping it unchanged counts as a duplicate.
    if (isKnownName(*newName))
        return notices::DuplicateName;
    if (const Status renamed = m_store.renameCustomer(*oldName, *newName); !renamed)
        return renamed.has(notices::DuplicateName) ? notices::DuplicateName : notices::RenameFailed;
    PageChange outcome;
    outcome.lists = fillCustomerLists();
    outcome.select = position;
    return PageCommandOutcome(std::move(outcome)).report(notices::RenameDone);
}

PageCommandOutcome CustomerDesk::deleteCustomer(int position)
{
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return PageCommandOutcome::failed({});
    if (!m_store.deleteCustomer(*name))
        return notices::DeleteFailed;
    PageChange outcome;
    outcome.lists = fillCustomerLists();
    // The last entry: the total entry when no customer is left.
    const int last = static_cast<int>(outcome.lists->size()) - 1;
    outcome.select = last;
    outcome.page = showCustomerPage(last);
    return PageCommandOutcome(std::move(outcome)).report(notices::DeleteDone);
}

PageCommandOutcome CustomerDesk::clearCustomerData(int position, const LocalTime& time)
{
    PageChange outcome;
    if (position == 0) {
        if (!m_store.clearAll(time))
            return notices::ClearAllFailed;
        outcome.stored = Text();
    } else {
        const std::optional<Text> name = nameAt(position);
        if (!name)
            return PageCommandOutcome::failed({});
        if (!m_store.clearCustomer(*name, time))
            return notices::ClearFailed;
        outcome.stored = *name;
    }
    // Clearing keeps every name, so the lists stay as they are.
    outcome.select = position;
    outcome.page = showCustomerPage(position);
    const Notice& done = position == 0 ? notices::ClearAllDone : notices::ClearDone;
    return PageCommandOutcome(std::move(outcome)).report(done);
}

CustomerPageView CustomerDesk::showCustomerPage(int position)
{
    if (position == 0) {
        if (std::optional<CustomerPageView> view = totalPage(m_store))
            return std::move(*view);
        // The total entry needs a whole number for every number; zeros serve.
        CustomerPageView zeros;
        for (int row = SettlementGrid::TotalRow; row < SettlementGrid::Rows; ++row)
            zeros.grid.setCell(row, SettlementGrid::AmountColumn, "0");
        return zeros;
    }
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return CustomerPageView();
    if (std::optional<CustomerPageView> view = customerPage(m_store, *name))
        return std::move(*view);
    CustomerPageView empty;
    empty.customerButtonsEnabled = true;
    return empty;
}

namespace {

// The texts of a failed step's reports, one a line, for the notice that names what was not done.
Text reasonsOf(const Reports& reports)
{
    Text reasons;
    for (const Report& report : reports) {
        if (!reasons.empty())
            reasons += "\r\n";
        reasons += report.text();
    }
    return reasons;
}

Board boardOf(CustomerRecord&& record, const Text& name)
{
    Board board;
    for (int n = 1; n <= NumberCount; ++n)
        board.ledger.setEntry(n, std::move(record.amounts[static_cast<std::size_t>(n - 1)]));
    board.slip = std::move(record.slip);
    board.owner = BoardOwner::customer(name);
    board.stored = StoredFigures{board.ledger, board.slip};
    return board;
}

} // namespace

Outcome<std::optional<SavedBoard>> CustomerDesk::saveBoardToCustomer(
    const Board& board, const BoardChange& change)
{
    // The total slip is a view of the whole book and a board that failed to load is nobody's:
    // neither takes a save.
    if (!board.owner.isCustomer())
        return std::optional<SavedBoard>();
    const Text& name = board.owner.name();
    SavedValues values{board.ledger.entries(), totalCaption(board.ledger), board.slip, std::nullopt};
    if (board.stored)
        values.base = StoredBase{board.stored->ledger.entries(), board.stored->slip};
    Outcome<std::optional<JournaledChange>> saved = m_store.saveTally(name, values, change);
    // Neither is a plain "not stored": the slip is counted, or perhaps is.
    if (saved.has(notices::SlipCountedMeanwhile) || saved.has(notices::StoredUnknownAnswerLost))
        return Outcome<std::optional<SavedBoard>>::failed(std::move(saved.reports()));
    if (!saved) {
        const Notice& notSaved
            = change.kind == JournalKind::Tally ? notices::TallyNotStored : notices::AdjustNotStored;
        return Report(notSaved, {name, reasonsOf(saved.reports())});
    }
    // Its figures would be lost without a word: the board still shows them counted.
    if (!*saved)
        return Report(notices::CustomerGoneNothingStored, {name});
    JournaledChange& stored = **saved;
    Outcome<std::optional<SavedBoard>> done(
        std::optional<SavedBoard>(SavedBoard{std::move(stored.entry), boardOf(std::move(stored.record), name)}));
    // Stored although the answer was lost on the way: said, so that nobody counts it again.
    for (Report& report : saved.reports())
        done.report(std::move(report));
    return done;
}

Outcome<Board> CustomerDesk::loadCustomerToBoard(int position)
{
    if (position == 0)
        return showTotalSlip();
    const std::optional<Text> name = nameAt(position);
    if (!name)
        return notices::NoSuchCustomer;
    Outcome<std::optional<CustomerRecord>> loaded = m_store.loadCustomer(*name);
    // A lock held too long or a damaged book: the board must not take this customer's name over
    // figures that are not theirs.
    if (!loaded) {
        const Text why = loaded.reports().empty() ? Text() : loaded.reports().front().text();
        return Report(notices::LoadFailed, {*name, why});
    }
    if (!*loaded)
        return Report(notices::CustomerGone, {*name});
    return boardOf(std::move(**loaded), *name);
}

Board CustomerDesk::showTotalSlip()
{
    const Outcome<BookSums> read = m_store.sumAll();
    const BookSums sums = read ? *read : BookSums();
    Board board;
    board.owner = BoardOwner::total();
    for (int n = 1; n <= NumberCount; ++n)
        board.ledger.setEntry(n, integerToText(sums.numbers[static_cast<std::size_t>(n - 1)]));
    // What the book held, to tell later whether the user changed the board since.
    board.stored = StoredFigures{board.ledger, Text()};
    return board;
}

std::optional<Report> CustomerDesk::undoQuestion(const Text& name)
{
    m_askedUndo.reset();
    const Outcome<std::optional<JournalEntry>> last = m_store.lastUndoable(name);
    if (!last || !*last)
        return std::nullopt;
    const JournalEntry& entry = **last;
    m_askedUndo.emplace(name, entry.id);
    return Report(notices::ConfirmUndo,
        {name, formatTimestamp(entry.time), journalKindWord(entry.kind), entry.totalChangeText(true)});
}

Outcome<Board> CustomerDesk::undoLast(const Text& name, const LocalTime& time)
{
    // The entry the user confirmed, when the question was about this customer.
    std::optional<std::int64_t> confirmed;
    if (m_askedUndo && m_askedUndo->first == name)
        confirmed = m_askedUndo->second;
    m_askedUndo.reset();
    Outcome<std::optional<JournaledChange>> undone = m_store.undoLast(name, time, confirmed);
    if (!undone) {
        if (undone.has(notices::CustomerGoneNothingStored) || undone.has(notices::UndoChangedMeanwhile)
            || undone.has(notices::StoredUnknownAnswerLost))
            return Outcome<Board>::failed(std::move(undone.reports()));
        return Report(notices::UndoFailed, {name, reasonsOf(undone.reports())});
    }
    if (!*undone)
        return Report(notices::NothingToUndo, {name});
    Outcome<Board> board(boardOf(std::move((*undone)->record), name));
    // Stored although the answer was lost on the way.
    for (Report& report : undone.reports())
        board.report(std::move(report));
    return board;
}

Outcome<std::optional<CountedSlip>> CustomerDesk::findCountedSlip(const Text& name, std::string_view slip)
{
    return m_store.findCountedSlip(name, slip);
}

Outcome<std::vector<JournalEntry>> CustomerDesk::journal(const std::optional<Text>& customer)
{
    return m_store.journal(customer);
}

} // namespace lorvane
