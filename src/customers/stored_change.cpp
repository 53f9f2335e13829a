/*
 * Works out how a customer row's texts change when a save is applied or an entry undone, without
 * touching a store itself. Both follow one scheme: if the row still holds the expected values,
 * whole texts are put in place; otherwise numeric differences are applied to the row as it stands
 * and the total is summed again through a ledger. An entry's deltas and the encoded old texts are
 * the two inputs an undo works from.
 */
#include "customers/stored_change.h"

#include "board/bet_ledger.h"
#include "board/board_operations.h"

#include <algorithm>

namespace lorvane {

namespace {

// A row's 51 stored values by number: the 49 amounts (0 ... 48), the total (49), the slip (50).
constexpr int ValueCount = NumberCount + 2;

const Text& valueOf(const CustomerRecord& row, int field)
{
    if (field < NumberCount)
        return row.amounts[static_cast<std::size_t>(field)];
    return field == NumberCount ? row.total : row.slip;
}

Text& valueOf(CustomerRecord& row, int field)
{
    // Dropping const is sound because the row came in as non-const; it lets both overloads share
    // one field numbering.
    return const_cast<Text&>(valueOf(static_cast<const CustomerRecord&>(row), field));
}

} // namespace

// Judged by text, not by value: a row with "0" in one amount does hold something.
bool holdsNothing(const CustomerRecord& row)
{
    return row.total.empty() && row.slip.empty()
        && std::all_of(row.amounts.begin(), row.amounts.end(), [](const Text& t) { return t.empty(); });
}

AmountChanges changesBetween(const AmountTexts& before, const AmountTexts& after)
{
    AmountChanges changes{};
    // Widened to 64 bits before subtracting, so 2147483647 minus -1 gives 2147483648 instead of
    // overflowing.
    for (std::size_t i = 0; i < changes.size(); ++i)
        changes[i] = std::int64_t{toInteger(after[i])} - std::int64_t{toInteger(before[i])};
    return changes;
}

// If only the first amount goes from "5" to "12", the result is "0:1:5,". Equal rows give an empty
// string, which decodes to an empty list rather than to nothing.
std::string encodeReplaced(const CustomerRecord& before, const CustomerRecord& after)
{
    std::string out;
    for (int field = 0; field < ValueCount; ++field) {
        const Text& old = valueOf(before, field);
        if (old == valueOf(after, field))
            continue;
        out += std::to_string(field);
        out += ':';
        out += std::to_string(old.size());
        out += ':';
        out += old;
        out += ',';
    }
    return out;
}

std::optional<ReplacedValues> decodeReplaced(std::string_view bytes)
{
    std::size_t at = 0;
    // A run of at most 12 digits ended by ':', so no sum overflows.
    auto number = [&](std::size_t& value) {
        const std::size_t colon = bytes.find(':', at);
        if (colon == std::string_view::npos || colon == at || colon - at > 12)
            return false;
        value = 0;
        for (std::size_t i = at; i < colon; ++i) {
            if (bytes[i] < '0' || bytes[i] > '9')
                return false;
            value = value * 10 + static_cast<std::size_t>(bytes[i] - '0');
        }
        at = colon + 1;
        return true;
    };
    ReplacedValues values;
    while (at < bytes.size()) {
        std::size_t field = 0;
        std::size_t size = 0;
        if (!number(field) || field >= static_cast<std::size_t>(ValueCount) || !number(size))
            return std::nullopt;
        // After both numbers are read, `at` is the first byte of the old text and `at + size` must
        // be its closing comma. In "0:1:5," that is 4 + 1 = 5, the last index. The length decides
        // where the text ends, so commas and colons inside it are harmless.
        if (at + size >= bytes.size() || bytes[at + size] != ',')
            return std::nullopt;
        values.emplace_back(static_cast<int>(field), Text(bytes.substr(at, size)));
        at += size + 1;
    }
    return values;
}

CustomerRecord valuesWithout(
    const JournalEntry& undone, const std::optional<ReplacedValues>& replaced, const CustomerRecord& current)
{
    if (replaced) {
        // Only amounts are compared: with an old text "5" and a delta of 7, the row must read 12
        // now. A later change to the total or slip alone does not prevent the exact restore. The
        // field test comes first because `i` is no valid amount index for fields 49 and 50.
        const bool asLeft = std::all_of(replaced->begin(), replaced->end(), [&](const auto& value) {
            const std::size_t i = static_cast<std::size_t>(value.first);
            return value.first >= NumberCount
                || std::int64_t{toInteger(current.amounts[i])}
                == std::int64_t{toInteger(value.second)} + undone.deltas[i];
        });
        if (asLeft) {
            CustomerRecord back = current;
            for (const auto& [field, text] : *replaced)
                valueOf(back, field) = text;
            return back;
        }
    }
    BetLedger ledger;
    for (int n = 1; n <= NumberCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        // A number with a zero delta keeps its very text, since converting it could respell it.
        // Otherwise a row now at 20 with a delta of 7 goes back to 13.
        ledger.setEntry(n,
            undone.deltas[i] == 0 ? current.amounts[i]
                                  : numberToText(static_cast<double>(
                                      std::int64_t{toInteger(current.amounts[i])} - undone.deltas[i])));
    }
    // Starting from the current row keeps its name and slip; on this path the slip is not
    // restored.
    CustomerRecord back = current;
    back.amounts = ledger.entries();
    back.total = totalCaption(ledger);
    return back;
}

CustomerRecord valuesAfterSave(const CustomerRecord& current, const SavedValues& values)
{
    CustomerRecord after{current.name, values.amounts, values.total, values.slip};
    // The total is left out of the comparison, so a row differing from the base only there is
    // still overwritten whole.
    if (!values.base || (current.amounts == values.base->amounts && current.slip == values.base->slip))
        return after;
    const StoredBase& base = *values.base;
    BetLedger ledger;
    for (int n = 1; n <= NumberCount; ++n) {
        const std::size_t i = static_cast<std::size_t>(n - 1);
        // With a base of 10, a board at 15 and a row now at 12, the change is 5 and the row
        // becomes 17, so both edits survive.
        const std::int64_t change
            = std::int64_t{toInteger(values.amounts[i])} - std::int64_t{toInteger(base.amounts[i])};
        ledger.setEntry(n,
            change == 0
                ? current.amounts[i]
                : numberToText(static_cast<double>(std::int64_t{toInteger(current.amounts[i])} + change)));
    }
    after.amounts = ledger.entries();
    after.total = totalCaption(ledger);
    // When both sides changed the slip, the board's text wins; slips are not merged.
    after.slip = values.slip == base.slip ? current.slip : values.slip;
    return after;
}

bool StoredEntry::operator==(const StoredEntry& other) const
{
    const JournalEntry& a = entry;
    const JournalEntry& b = other.entry;
    return a.id == b.id && a.time == b.time && a.customer == b.customer && a.kind == b.kind
        && a.slip == b.slip && a.deltas == b.deltas && a.undoes == b.undoes && a.originalSlip == b.originalSlip
        && a.token == b.token && replaced == other.replaced;
}

JournalEntry entryFor(JournalKind kind, const LocalTime& time, const CustomerRecord& before,
    const CustomerRecord& after, Text slip)
{
    JournalEntry entry;
    entry.time = time;
    // The name comes from `after`, so a change that also renames is entered under the new name.
    // The id, token and undo fields are not set here.
    entry.customer = after.name;
    entry.kind = kind;
    entry.slip = std::move(slip);
    entry.deltas = changesBetween(before.amounts, after.amounts);
    return entry;
}

} // namespace lorvane
