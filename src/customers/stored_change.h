#pragma once

// How a command changes a customer's stored row, whichever book keeps it: the same rules on every
// store, so that the same commands leave the same bytes everywhere.

#include "customers/book_store.h"
#include "customers/journal.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane {

// Whether the row holds nothing at all (a new or cleared customer).
bool holdsNothing(const CustomerRecord& row);

// Per number, toInteger of `after` minus toInteger of `before`.
AmountChanges changesBetween(const AmountTexts& before, const AmountTexts& after);

// The values a change replaced, kept with its entry so that an undo can put them back exactly as
// they were; those it left as they were need no keeping. For each value it changed, in order, its
// field (0 ... 48 the amounts, 49 the total, 50 the slip), ":", and the old value as a netstring
// ("<length>:<bytes>,"), which holds any bytes and reads back without guessing.
std::string encodeReplaced(const CustomerRecord& before, const CustomerRecord& after);
using ReplacedValues = std::vector<std::pair<int, Text>>;
// Nothing when the bytes are not what encodeReplaced writes.
std::optional<ReplacedValues> decodeReplaced(std::string_view bytes);

// What the row holds once a save is applied. The board's own texts when there is no base, or when
// the row still holds the base (the usual case: nobody else saved meanwhile). Otherwise the row
// changed under the board: every number the board changed gets that change added to what the row
// holds now, the rest stays as the row has it, and the total is summed again; the slip is the
// board's when the board's slip changed, the row's otherwise.
CustomerRecord valuesAfterSave(const CustomerRecord& current, const SavedValues& values);

// What the row holds once `undone` is taken back. When the numbers the entry changed still hold
// what it left, they and the total and slip it changed get back the very texts it replaced;
// otherwise (the row was changed since) each number the entry changed gets that change taken off,
// and the total is summed again. What the entry did not change is never touched.
CustomerRecord valuesWithout(
    const JournalEntry& undone, const std::optional<ReplacedValues>& replaced, const CustomerRecord& current);

// The entry for a change of `before` into `after`: time, customer, kind and deltas filled in.
JournalEntry entryFor(JournalKind kind, const LocalTime& time, const CustomerRecord& before,
    const CustomerRecord& after, Text slip);

} // namespace lorvane
