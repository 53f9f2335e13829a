// The draw cycle's commands of every book: each one transaction of the database, through the same
// door as the board's commands, so that a close, its journal entries and the emptied boards are
// stored together or not at all.

#include "customers/draw_commands.h"

#include "customers/customer_notices.h"
#include "customers/draw_notices.h"
#include "customers/journaled_book.h"
#include "customers/stored_change.h"

#include <unordered_map>
#include <unordered_set>

namespace lorvane {

namespace {

std::unordered_map<Text, Cents> byName(const NamedCents& amounts)
{
    std::unordered_map<Text, Cents> map;
    map.reserve(amounts.size());
    for (const auto& [name, cents] : amounts)
        map.emplace(name, cents);
    return map;
}

Cents amountOf(const std::unordered_map<Text, Cents>& map, const Text& name)
{
    const auto found = map.find(name);
    return found == map.end() ? 0 : found->second;
}

} // namespace

AccountsImage readAccounts(AccountRows& rows)
{
    AccountsImage image;
    image.draws = rows.draws();
    image.lines = rows.lines(std::nullopt, std::nullopt);
    image.payments = rows.payments(std::nullopt);
    image.rates = rows.rates();
    return image;
}

void writeAccounts(AccountRows& rows, const AccountsImage& image)
{
    for (DrawRecord draw : image.draws)
        rows.addDraw(draw);
    for (const DrawLine& line : image.lines)
        rows.addLine(line);
    for (Payment payment : image.payments)
        rows.addPayment(payment);
    for (const RebateRate& rate : image.rates)
        rows.setRate(rate.customer, rate.rate);
    rows.copied();
}

Outcome<DrawRecord> JournaledBook::closeDraw(const DrawRequest& request)
{
    if (request.name.empty())
        return notices::DrawNameEmpty;
    if (request.number < 1 || request.number > NumberCount)
        return notices::BadWinningNumber;
    if (request.odds < 1)
        return notices::BadSettlementOdds;
    DrawRecord draw;
    bool used = false;
    Status closed = writingCommand([&](BookRows& rows) {
        // The whole book before the draw tables, as every command that takes both takes them (a
        // rename holds its customer's row when it comes to the draw tables): a close then waits for
        // the commands already under way and nobody waits for it in a circle. Nobody else writes a
        // row or an entry until the close ends, so its rows need no lock of their own.
        rows.lockEverything();
        AccountRows& accounts = rows.accounts();
        // Decided under the lock: a second clerk closing the same draw waits here, then finds it
        // closed.
        accounts.lock();
        used = accounts.drawNamed(request.name).has_value();
        if (used)
            return;
        const std::unordered_map<Text, Cents> previous = byName(accounts.lastBalances());
        const std::unordered_map<Text, Cents> pending = byName(accounts.pendingPayments());
        std::unordered_map<Text, std::int64_t> ownRates;
        if (!request.rebateRate) {
            for (RebateRate& rate : accounts.rates())
                ownRates.emplace(std::move(rate.customer), rate.rate);
        }
        draw = DrawRecord{0, request.name, request.time, request.number, request.odds, request.rebateRate};
        accounts.addDraw(draw);

        // The lines and entries go to the database a batch at a time: a few statements for the
        // whole book on a server, and never more than a batch held here.
        std::vector<DrawLine> lines;
        std::vector<StoredEntry> entries;
        std::vector<std::size_t> lineOfEntry;
        lines.reserve(CloseBatch);
        entries.reserve(CloseBatch);
        lineOfEntry.reserve(CloseBatch);
        const auto send = [&] {
            rows.addEntries(entries);
            for (std::size_t i = 0; i < entries.size(); ++i)
                lines[lineOfEntry[i]].entry = entries[i].entry.id;
            accounts.addLines(lines);
            lines.clear();
            entries.clear();
            lineOfEntry.clear();
        };
        std::unordered_set<Text> seen;
        std::int64_t position = 0;
        // Emptied as 清除数据 empties a board; the entry names its customer.
        const CustomerRecord emptied;
        rows.eachRow([&](const CustomerRecord& row) {
            // A name stored twice (by another program) is one customer, the first row, as loading has it.
            if (!seen.insert(row.name).second)
                return;
            const Cents carried = amountOf(previous, row.name);
            const Cents paid = amountOf(pending, row.name);
            const bool figures = !holdsNothing(row);
            if (!figures && carried == 0 && paid == 0)
                return;
            std::int64_t rate = request.defaultRate;
            if (request.rebateRate) {
                rate = *request.rebateRate;
            } else if (const auto own = ownRates.find(row.name); own != ownRates.end()) {
                rate = own->second;
            }
            DrawLine& line
                = lines.emplace_back(drawLineFor(row, request.number, request.odds, rate, carried, paid));
            line.draw = draw.id;
            line.position = ++position;
            if (figures) {
                // Journaled as 清除数据 journals a clear: the undo of the close gets back exactly this.
                StoredEntry& stored = entries.emplace_back(
                    StoredEntry{entryFor(JournalKind::Close, request.time, row, emptied, Text()),
                        encodeReplaced(row, emptied)});
                stored.entry.customer = row.name;
                lineOfEntry.push_back(lines.size() - 1);
            }
            if (lines.size() == CloseBatch)
                send();
        });
        if (!lines.empty())
            send();
        rows.clearRows(std::nullopt);
        accounts.takePayments(draw.id);
    });
    if (closed && used)
        return Report(notices::DrawNameUsed, {request.name});
    return carrying(std::move(closed), std::move(draw));
}

Outcome<DrawRecord> JournaledBook::undoClose(const Text& name, const LocalTime& time)
{
    std::optional<DrawRecord> found;
    std::optional<Text> later;
    Status undone = writingCommand([&](BookRows& rows) {
        // The book before the draw tables, as the close takes them.
        rows.lockEverything();
        AccountRows& accounts = rows.accounts();
        accounts.lock();
        found = accounts.drawNamed(name);
        if (!found)
            return;
        // The balances of every later draw were carried from this one's.
        const std::vector<DrawRecord> draws = accounts.draws();
        if (!draws.empty() && draws.back().id != found->id) {
            later = draws.back().name;
            return;
        }
        for (const DrawLine& line : accounts.lines(found->id, std::nullopt)) {
            if (line.entry == 0)
                continue;
            // A customer deleted since has no board to get back.
            const std::optional<CustomerRecord> current = rows.lockRow(line.customer);
            const std::optional<StoredEntry> target = rows.storedEntry(line.entry);
            if (!current || !target)
                continue;
            CustomerRecord after = valuesWithout(target->entry, decodeReplaced(target->replaced), *current);
            rows.writeRow(line.customer, after);
            JournalEntry entry = entryFor(JournalKind::Undo, time, *current, after, target->entry.slip);
            entry.undoes = target->entry.id;
            rows.addEntry(entry, encodeReplaced(*current, after));
        }
        accounts.removeDraw(found->id);
    });
    if (!undone)
        return Outcome<DrawRecord>::failed(undone.reports());
    if (!found)
        return Report(notices::NoSuchDraw, {name});
    if (later)
        return Report(notices::DrawNotLast, {name, *later});
    return *found;
}

Outcome<Payment> JournaledBook::recordPayment(const Text& customer, Cents amount, const LocalTime& time)
{
    Payment payment{0, time, customer, amount, 0};
    bool gone = false;
    Status recorded = writingCommand([&](BookRows& rows) {
        // The customer's row before the draw tables, as a rename takes them.
        gone = !rows.lockRow(customer);
        if (gone)
            return;
        rows.accounts().lock();
        rows.accounts().addPayment(payment);
    });
    if (recorded && gone)
        return Report(notices::CustomerGoneNothingStored, {customer});
    return carrying(std::move(recorded), std::move(payment));
}

Outcome<Payment> JournaledBook::undoPayment(const Text& customer)
{
    std::optional<Payment> taken;
    Status undone = writingCommand([&](BookRows& rows) {
        AccountRows& accounts = rows.accounts();
        accounts.lock();
        std::vector<Payment> all = accounts.payments(customer);
        // What a draw took is part of its lines: it goes back only with the draw.
        if (all.empty() || all.back().draw != 0)
            return;
        taken = all.back();
        accounts.removePayment(taken->id);
    });
    if (!undone)
        return Outcome<Payment>::failed(undone.reports());
    if (!taken)
        return Report(notices::NothingToUndoPayment, {customer});
    return *taken;
}

Status JournaledBook::setRebateRate(const Text& customer, std::optional<std::int64_t> rate)
{
    return writingCommand([&](BookRows& rows) { rows.accounts().setRate(customer, rate); });
}

Outcome<std::vector<DrawSummary>> JournaledBook::drawHistory()
{
    std::vector<DrawSummary> history;
    Status read = reading([&](BookRows& rows) {
        history.clear();
        std::unordered_map<std::int64_t, DrawTotals> totals;
        for (const DrawTotals& t : rows.accounts().totals())
            totals.emplace(t.draw, t);
        for (DrawRecord& draw : rows.accounts().draws()) {
            const auto found = totals.find(draw.id);
            DrawSummary summary{std::move(draw), 0, 0};
            if (found != totals.end()) {
                summary.totalBet = found->second.totalBet;
                summary.result = found->second.result;
            }
            history.push_back(std::move(summary));
        }
    });
    return carrying(std::move(read), std::move(history));
}

Outcome<std::vector<DrawLine>> JournaledBook::drawLines(
    std::optional<std::int64_t> draw, const std::optional<Text>& customer)
{
    std::vector<DrawLine> lines;
    Status read = reading([&](BookRows& rows) { lines = rows.accounts().lines(draw, customer); });
    return carrying(std::move(read), std::move(lines));
}

Outcome<std::vector<Balance>> JournaledBook::balances()
{
    std::vector<Balance> balances;
    Status read = reading([&](BookRows& rows) {
        balances.clear();
        const std::unordered_map<Text, Cents> last = byName(rows.accounts().lastBalances());
        const std::unordered_map<Text, Cents> pending = byName(rows.accounts().pendingPayments());
        std::unordered_set<Text> seen;
        for (Text& name : rows.names()) {
            if (!seen.insert(name).second)
                continue;
            const Cents balance = amountOf(last, name) - amountOf(pending, name);
            balances.push_back(Balance{std::move(name), balance});
        }
    });
    return carrying(std::move(read), std::move(balances));
}

Outcome<std::vector<RebateRate>> JournaledBook::rebateRates()
{
    std::vector<RebateRate> rates;
    Status read = reading([&](BookRows& rows) { rates = rows.accounts().rates(); });
    return carrying(std::move(read), std::move(rates));
}

Outcome<std::vector<Payment>> JournaledBook::payments(const std::optional<Text>& customer)
{
    std::vector<Payment> list;
    Status read = reading([&](BookRows& rows) { list = rows.accounts().payments(customer); });
    return carrying(std::move(read), std::move(list));
}

} // namespace lorvane
