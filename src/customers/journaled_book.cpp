#include "customers/journaled_book.h"

#include "board/bet_ledger.h"
#include "customers/customer_notices.h"
#include "customers/draw_commands.h"
#include "customers/stored_change.h"
#include "text/gbk.h"

#include <array>
#include <unordered_set>

namespace lorvane {

void writeOpeningEntries(BookRows& rows, const LocalTime& now)
{
    const CustomerRecord nothing;
    std::unordered_set<Text> seen;
    for (const CustomerRecord& row : rows.allRows(false)) {
        // A name stored twice (by another program) follows its first row, as loading does.
        if (!seen.insert(row.name).second || holdsNothing(row))
            continue;
        JournalEntry opening = entryFor(JournalKind::Opening, now, nothing, row, row.slip);
        opening.token = entryToken();
        rows.addEntry(opening, encodeReplaced(nothing, row));
    }
}

namespace {

constexpr auto code(JournalKind kind)
{
    return static_cast<std::int64_t>(kind);
}

// The customer's entries newest first, each that is still in effect (no undo, not undone) handed
// to `visit` until it returns false. An undo always comes after what it undid, so by the time the
// walk reaches an entry it knows whether it was undone.
template <class Visit> void walkInEffect(BookRows& rows, const Text& name, bool withSlips, Visit&& visit)
{
    std::unordered_set<std::int64_t> undone;
    rows.walkEntries(name, withSlips, [&](const EntryHead& head) {
        if (head.kind == code(JournalKind::Undo)) {
            undone.insert(head.undoes);
            return true;
        }
        if (undone.count(head.id) != 0)
            return true;
        return visit(head);
    });
}

// The entry an undo takes back: the newest in effect, unless that is an opening entry (what the
// book held before its journal began is no command to take back), a close (its draw recorded what
// the board held: only undoing the close takes it back) or a kind this version does not know.
std::optional<std::int64_t> undoableEntry(BookRows& rows, const Text& name)
{
    std::optional<std::int64_t> found;
    walkInEffect(rows, name, false, [&](const EntryHead& head) {
        const std::optional<JournalKind> known = journalKindOfCode(head.kind);
        if (known && *known != JournalKind::Opening && *known != JournalKind::Close)
            found = head.id;
        return false;
    });
    return found;
}

void writeChange(
    BookRows& rows, JournalEntry& entry, const CustomerRecord& before, const CustomerRecord& after)
{
    if (entry.token.empty())
        entry.token = entryToken();
    rows.addEntry(entry, encodeReplaced(before, after));
}

// Whether `slip` was counted for the customer (see BookStore::findCountedSlip).
std::optional<CountedSlip> countedSlip(BookRows& rows, const Text& name, std::string_view slip)
{
    std::optional<CountedSlip> found;
    const SlipToFind looked(slip);
    walkInEffect(rows, name, true, [&](const EntryHead& head) {
        // What was counted before the last clear is no longer on the customer's figures.
        if (head.kind == code(JournalKind::Clear) || head.kind == code(JournalKind::Close))
            return false;
        if (head.kind != code(JournalKind::Tally) && head.kind != code(JournalKind::Opening))
            return true;
        std::optional<CountedSlip> covered = looked.coveredBy(head.slip);
        // A slip counted as rewritten is counted as the customer sent it too: sent again as it
        // was, it is the same slip.
        if (!head.originalSlip.empty()) {
            const std::optional<CountedSlip> asSent = looked.coveredBy(head.originalSlip);
            if (asSent && (!covered || asSent->length > covered->length))
                covered = asSent;
        }
        // The one that covers most: a slip counted whole is counted, even if a shorter start of
        // it was counted again later.
        if (covered && (!found || covered->length > found->length)) {
            covered->time = parseTimestamp(head.time).value_or(LocalTime{});
            found = covered;
        }
        return !(found && found->whole);
    });
    return found;
}

// Whether the book holds nothing a copy over it would lose: no entry, no row that holds anything.
bool holdsNoFigures(BookRows& rows)
{
    if (!rows.storedEntries().empty() || !rows.accounts().draws().empty() || !rows.accounts().payments({}).empty())
        return false;
    for (const CustomerRecord& row : rows.allRows(true)) {
        if (!holdsNothing(row))
            return false;
    }
    return true;
}

// The clear entry for a row that held something; a row already empty changes nothing.
void journalClear(BookRows& rows, const CustomerRecord& row, const LocalTime& time)
{
    if (holdsNothing(row))
        return;
    const CustomerRecord cleared{row.name, {}, {}, {}};
    JournalEntry entry = entryFor(JournalKind::Clear, time, row, cleared, Text());
    writeChange(rows, entry, row, cleared);
}

// The outcome of a command that wrote one entry: the entry and the row as stored; `refusal` when
// what it depended on changed meanwhile; when the answer to its commit was lost, what asking the
// book found (stored: the change as written, with a notice saying so).
Outcome<std::optional<JournaledChange>> answered(Status status, std::optional<JournaledChange> written,
    const Text& name, bool storedDespiteLostAnswer, bool refused, const Notice& refusal)
{
    if (status && refused)
        return Report(refusal, {name});
    if (!status)
        return Outcome<std::optional<JournaledChange>>::failed(std::move(status.reports()));
    Outcome<std::optional<JournaledChange>> outcome(std::move(written));
    if (storedDespiteLostAnswer)
        outcome.report(Report(notices::StoredDespiteLostAnswer, {name}));
    return outcome;
}

} // namespace

const std::vector<std::string>& rowColumns()
{
    static const auto names = [] {
        std::vector<std::string> list{"yonghu"};
        for (int n = 1; n <= NumberCount; ++n)
            list.push_back("H" + twoDigit(n).bytes());
        list.push_back("heji");
        list.push_back("danzineirong");
        return list;
    }();
    return names;
}

const std::vector<std::string>& journalColumns()
{
    static const auto names = [] {
        std::vector<std::string> list{"id", "shijian", "yonghu", "leixing", "chexiao"};
        for (int n = 1; n <= NumberCount; ++n)
            list.push_back("H" + twoDigit(n).bytes());
        list.push_back("danzineirong");
        list.push_back("yuandan");
        list.push_back("biaoshi");
        list.push_back("yuanzhi");
        return list;
    }();
    return names;
}

const std::vector<AddedJournalColumn>& addedJournalColumns()
{
    static const std::vector<AddedJournalColumn> columns{{"yuandan", true}, {"biaoshi", false}};
    return columns;
}

JournalSql journalSql(std::string_view table, char mark, std::string_view original, std::string_view token)
{
    const auto parameter = [mark](std::size_t number) { return mark + std::to_string(number); };
    const std::vector<std::string>& columns = journalColumns();
    std::string changes;
    for (int n = 0; n < NumberCount; ++n)
        changes += ", " + columns[static_cast<std::size_t>(EntryFirstChange + n)];
    const std::string from = " FROM " + std::string(table);

    JournalSql s;
    const std::string written
        = "shijian, yonghu, leixing, chexiao" + changes + ", danzineirong, yuandan, biaoshi, yuanzhi";
    std::string parameters;
    for (std::size_t i = 1; i < columns.size(); ++i)
        parameters += (i > 1 ? ", " : "") + parameter(i);
    const std::string into = "INSERT INTO " + std::string(table);
    s.insert = into + " (" + written + ") VALUES (" + parameters + ")";
    s.insertWithId
        = into + " (" + written + ", id) VALUES (" + parameters + ", " + parameter(columns.size()) + ")";

    const std::string read = "SELECT id, shijian, yonghu, leixing, chexiao" + changes + ", danzineirong, "
        + std::string(original) + ", " + std::string(token);
    const std::string ofName = " WHERE yonghu = " + parameter(1);
    s.all = read + from + " ORDER BY id";
    s.ofCustomer = read + from + ofName + " ORDER BY id";
    s.entry = read + ", yuanzhi" + from + " WHERE id = " + parameter(1);
    s.image = read + ", yuanzhi" + from + " ORDER BY id";
    s.rename = "UPDATE " + std::string(table) + " SET yonghu = " + parameter(1)
        + " WHERE yonghu = " + parameter(2);
    s.remove = "DELETE" + from + ofName;
    s.walk = "SELECT id, leixing, chexiao" + from + ofName + " ORDER BY id DESC";
    // The slip only where it was counted: the long slips of the rest stay where they are.
    s.walkWithSlips
        = "SELECT id, leixing, chexiao, shijian, CASE WHEN leixing IN (1, 5) THEN danzineirong END, "
          "CASE WHEN leixing IN (1, 5) THEN "
        + std::string(original) + " END" + from + ofName + " ORDER BY id DESC";
    s.tokenStored = "SELECT 1" + from + " WHERE biaoshi = " + parameter(1) + " AND biaoshi <> ''";
    return s;
}

JournaledBook::JournaledBook()
    : m_cause(gbkText("尚未打开"))
{
}

Status JournaledBook::usable() const
{
    if (!isOpen())
        return Report(notices::BookUnusable, {utf8ToGbk(location()), m_cause});
    return Done{};
}

Status JournaledBook::writingCommand(
    const std::function<void(BookRows&)>& work, const std::string* token, bool* stored, const Text& customer)
{
    Status done = writing(work);
    if (done || !token || token->empty() || !commitUnanswered())
        return done;
    // The connection broke while the change was being committed: it may be stored or not. The
    // entry's token, made before the write, tells which, so that nobody counts it again; that it
    // is not there tells only once the transaction can no longer commit.
    const auto why = [](const Status& failed) {
        return failed.reports().empty() ? Text() : failed.reports().front().text();
    };
    const Status ended = endUnansweredCommit();
    bool found = false;
    Status asked = reading([&](BookRows& rows) { found = rows.tokenStored(*token); });
    if (!asked)
        return Report(notices::StoredUnknownAnswerLost, {customer, why(asked)});
    if (!found && !ended)
        return Report(notices::StoredUnknownAnswerLost, {customer, why(ended)});
    if (!found) {
        done.report(Report(notices::NotStoredAnswerLost));
        return done;
    }
    if (stored)
        *stored = true;
    return Done{};
}

Outcome<TextList> JournaledBook::listNames()
{
    TextList names;
    Status read = reading([&](BookRows& rows) { names = rows.names(); });
    return carrying(std::move(read), std::move(names));
}

Status JournaledBook::insertCustomer(const Text& name)
{
    bool taken = false;
    Status inserted = writingCommand([&](BookRows& rows) {
        // Another window may have added the name since this one listed the customers: two rows
        // of one name would count one customer's figures twice.
        taken = rows.lockRow(name).has_value();
        if (taken)
            return;
        // Entries left under the name by a row removed behind the program's back are nobody's
        // history: the new customer starts without them.
        rows.removeEntries(name);
        rows.insertRow(CustomerRecord{name, {}, {}, {}});
    });
    if (inserted && taken)
        return notices::DuplicateName;
    return inserted;
}

Status JournaledBook::renameCustomer(const Text& oldName, const Text& newName)
{
    bool taken = false;
    Status renamed = writingCommand([&](BookRows& rows) {
        // A name nobody holds renames nothing, and so takes no name.
        if (!rows.lockRow(oldName))
            return;
        taken = rows.lockRow(newName).has_value();
        if (taken)
            return;
        rows.renameRows(oldName, newName);
        rows.renameEntries(oldName, newName);
        rows.accounts().rename(oldName, newName);
    });
    if (renamed && taken)
        return notices::DuplicateName;
    return renamed;
}

Status JournaledBook::deleteCustomer(const Text& name)
{
    // The entries go with the row. Kept, they would add up to amounts nobody holds, and a customer
    // added later under the name would inherit them: the undo would reach into a stranger's
    // figures. The day's copies of the book keep what was deleted.
    return writingCommand([&](BookRows& rows) {
        rows.deleteRows(name);
        rows.removeEntries(name);
    });
}

Outcome<int> JournaledBook::mergeCustomer(const Text& name, const LocalTime& time)
{
    int merged = 0;
    Status done = writingCommand([&](BookRows& rows) {
        const std::vector<CustomerRecord> held = rows.lockRows(name);
        merged = held.empty() ? 0 : static_cast<int>(held.size()) - 1;
        if (merged == 0)
            return;
        const CustomerRecord& first = held.front();
        std::array<std::int64_t, NumberCount> amounts{};
        std::int64_t total = 0;
        for (const CustomerRecord& row : held) {
            for (int n = 0; n < NumberCount; ++n)
                amounts[static_cast<std::size_t>(n)] += toInteger(row.amounts[static_cast<std::size_t>(n)]);
            total += toInteger(row.total);
        }
        CustomerRecord after = first;
        for (int n = 0; n < NumberCount; ++n) {
            const auto i = static_cast<std::size_t>(n);
            // A number nobody holds anything on keeps its text, the empty one included.
            if (amounts[i] != toInteger(first.amounts[i]))
                after.amounts[i] = integerToText(amounts[i]);
        }
        if (total != toInteger(first.total))
            after.total = integerToText(total);
        rows.removeLaterRows(name);
        rows.writeRow(name, after);
        JournalEntry entry = entryFor(JournalKind::Opening, time, first, after, Text());
        writeChange(rows, entry, first, after);
    });
    if (!done)
        merged = 0;
    return carrying(std::move(done), merged);
}

Status JournaledBook::clearCustomer(const Text& name, const LocalTime& time)
{
    return writingCommand([&](BookRows& rows) {
        if (const std::optional<CustomerRecord> row = rows.lockRow(name))
            journalClear(rows, *row, time);
        rows.clearRows(name);
    });
}

Status JournaledBook::clearAll(const LocalTime& time)
{
    return writingCommand([&](BookRows& rows) {
        std::unordered_set<Text> seen;
        for (const CustomerRecord& row : rows.allRows(true)) {
            if (seen.insert(row.name).second)
                journalClear(rows, row, time);
        }
        rows.clearRows(std::nullopt);
    });
}

Outcome<std::optional<JournaledChange>> JournaledBook::saveTally(
    const Text& name, const SavedValues& values, const BoardChange& change)
{
    std::optional<JournaledChange> written;
    bool countedMeanwhile = false;
    // Made before the write, so that a lost answer can be asked after.
    const std::string token = entryToken();
    bool storedDespiteLostAnswer = false;
    Status saved = writingCommand([&](BookRows& rows) {
        written.reset();
        const std::optional<CustomerRecord> before = rows.lockRow(name);
        if (!before)
            return;
        // Decided under the row's lock: another window or script counting the same slip waits
        // here, and then finds it counted.
        if (change.countedBefore) {
            const std::optional<CountedSlip> counted = countedSlip(rows, name, change.countedSlip);
            countedMeanwhile = (counted ? counted->length : 0) != *change.countedBefore;
            if (countedMeanwhile)
                return;
        }
        CustomerRecord after = valuesAfterSave(*before, values);
        rows.writeRow(name, after);
        JournalEntry entry = entryFor(change.kind, change.time, *before, after, change.countedSlip);
        if (change.originalSlip != change.countedSlip)
            entry.originalSlip = change.originalSlip;
        entry.token = token;
        writeChange(rows, entry, *before, after);
        written = JournaledChange{std::move(entry), std::move(after)};
    }, &token, &storedDespiteLostAnswer, name);
    return answered(std::move(saved), std::move(written), name, storedDespiteLostAnswer, countedMeanwhile,
        notices::SlipCountedMeanwhile);
}

Outcome<std::optional<CustomerRecord>> JournaledBook::loadCustomer(const Text& name)
{
    std::optional<CustomerRecord> found;
    Status read = reading([&](BookRows& rows) { found = rows.readRow(name); });
    return carrying(std::move(read), std::move(found));
}

Outcome<std::optional<JournalEntry>> JournaledBook::lastUndoable(const Text& name)
{
    std::optional<JournalEntry> found;
    Status read = reading([&](BookRows& rows) {
        found.reset();
        if (const std::optional<std::int64_t> id = undoableEntry(rows, name)) {
            if (std::optional<StoredEntry> stored = rows.storedEntry(*id))
                found = std::move(stored->entry);
        }
    });
    return carrying(std::move(read), std::move(found));
}

Outcome<std::optional<JournaledChange>> JournaledBook::undoLast(
    const Text& name, const LocalTime& time, std::optional<std::int64_t> confirmed)
{
    std::optional<JournaledChange> written;
    bool customerGone = false;
    bool changedMeanwhile = false;
    const std::string token = entryToken();
    bool storedDespiteLostAnswer = false;
    Status undone = writingCommand([&](BookRows& rows) {
        written.reset();
        const std::optional<CustomerRecord> current = rows.lockRow(name);
        customerGone = !current;
        if (!current)
            return;
        const std::optional<std::int64_t> id = undoableEntry(rows, name);
        // The user agreed to take back one entry; another that came since is not theirs to lose.
        changedMeanwhile = confirmed && id != confirmed;
        if (!id || changedMeanwhile)
            return;
        const std::optional<StoredEntry> target = rows.storedEntry(*id);
        if (!target)
            return;
        CustomerRecord after = valuesWithout(target->entry, decodeReplaced(target->replaced), *current);
        rows.writeRow(name, after);
        JournalEntry entry = entryFor(JournalKind::Undo, time, *current, after, target->entry.slip);
        entry.undoes = target->entry.id;
        entry.originalSlip = target->entry.originalSlip;
        entry.token = token;
        writeChange(rows, entry, *current, after);
        written = JournaledChange{std::move(entry), std::move(after)};
    }, &token, &storedDespiteLostAnswer, name);
    if (undone && customerGone)
        return Report(notices::CustomerGoneNothingStored, {name});
    return answered(std::move(undone), std::move(written), name, storedDespiteLostAnswer, changedMeanwhile,
        notices::UndoChangedMeanwhile);
}

Outcome<std::optional<CountedSlip>> JournaledBook::findCountedSlip(const Text& name, std::string_view slip)
{
    std::optional<CountedSlip> found;
    Status read = reading([&](BookRows& rows) { found = countedSlip(rows, name, slip); });
    return carrying(std::move(read), std::move(found));
}

Outcome<std::vector<JournalEntry>> JournaledBook::journal(const std::optional<Text>& customer)
{
    std::vector<JournalEntry> entries;
    Status read = reading([&](BookRows& rows) { entries = rows.entries(customer); });
    if (!read)
        entries.clear();
    return carrying(std::move(read), std::move(entries));
}

Outcome<BookImage> JournaledBook::readImage()
{
    BookImage image;
    Status read = reading([&](BookRows& rows) {
        image.rows = rows.allRows(false);
        image.journal = rows.storedEntries();
        image.accounts = readAccounts(rows.accounts());
    });
    if (!read)
        image = BookImage();
    return carrying(std::move(read), std::move(image));
}

Status JournaledBook::writeImage(const BookImage& image, bool onlyIntoEmpty)
{
    bool holdsFigures = false;
    Status written = writingCommand([&](BookRows& rows) {
        rows.lockEverything();
        // Checked with both tables locked: a tally saved meanwhile is never wiped by the copy.
        holdsFigures = onlyIntoEmpty && !holdsNoFigures(rows);
        if (holdsFigures)
            return;
        rows.removeEverything();
        std::unordered_set<Text> names;
        for (const CustomerRecord& row : image.rows) {
            if (!names.insert(row.name).second) {
                rows.allowNamesTwice();
                break;
            }
        }
        for (const CustomerRecord& row : image.rows)
            rows.insertRow(row);
        for (const StoredEntry& stored : image.journal) {
            JournalEntry entry = stored.entry;
            rows.addEntry(entry, stored.replaced);
        }
        rows.entriesCopied();
        rows.accounts().removeAll();
        writeAccounts(rows.accounts(), image.accounts);
    });
    if (written && holdsFigures)
        return Report(notices::BookHoldsFigures, {utf8ToGbk(location())});
    return written;
}

} // namespace lorvane
