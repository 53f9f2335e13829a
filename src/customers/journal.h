#pragma once

// The tally journal: every change to a customer's stored board, kept in the book beside the
// customers as the change it made to each number's stored amount. A change is a difference, never
// a new value, so the entries of a customer add up to the customer's stored amounts in whatever
// order they are applied, and an entry is undone by adding its inverse.

#include "platform/clock.h"
#include "text/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// What made a change. The numbers are what the book stores: they keep their meaning for good.
enum class JournalKind : std::uint8_t {
    Tally = 1, // 统计: a slip counted
    Adjust = 2, // 增减: +增加 or -减少 on the selected numbers
    Clear = 3, // 清除: 清除数据, of this customer or of all
    Undo = 4, // 撤销: the inverse of an earlier entry
    Opening = 5, // 期初: what a customer's row held when the book gained its journal
    // 结账: a draw closed, the board emptied for the next one. Only undoing the close takes it
    // back, since the draw recorded what the board held.
    Close = 6,
};

// Per number 01 ... 49 (index 0 is 01): toInteger of the stored text after the change minus
// toInteger of the stored text before it.
using AmountChanges = std::array<std::int64_t, 49>;

struct JournalEntry {
    std::int64_t id = 0; // ascending in the order the entries were written; never reused
    LocalTime time;
    Text customer; // the name's stored bytes (GBK)
    JournalKind kind = JournalKind::Tally;
    // The slip as counted (GBK, CR LF); for an undo the slip of the entry it undid; for an
    // opening entry the slip the row held.
    Text slip;
    AmountChanges deltas{};
    std::int64_t undoes = 0; // for an undo: the id of the entry it undid; otherwise 0
    // The slip as the customer sent it, when the clerk or the script had it rewritten as the doubts
    // suggested before it was counted (`slip` is then the rewritten one); empty otherwise. For an
    // undo, that of the entry it undid.
    Text originalSlip;
    // Made by the writer before the entry is sent (entryToken), unique in the book: when the answer
    // to a write is lost, asking for it tells whether the entry was stored. Empty for entries
    // written before the journal kept them.
    std::string token;

    // The sum of the 49 changes, worked out without overflow: the text is exact whatever the
    // changes hold (a journal another program wrote may hold any 64-bit number); the number is
    // that sum held to the 64-bit range.
    std::int64_t totalChange() const;
    // With a "+" in front of a sum above 0 when `signedAbove` (as the undo question shows it).
    Text totalChangeText(bool signedAbove = false) const;
};

// What a save of the board is, for its journal entry.
struct BoardChange {
    JournalKind kind = JournalKind::Tally;
    // The slip text this change covers, as the slip box held it (without the tally stamp). When
    // only the new part of a slip was counted, the whole text the board's figures now cover, so
    // that a later look-up sees all of it as counted. For an adjustment, whatever the list should
    // show beside it (it may be empty).
    Text countedSlip;
    LocalTime time;
    // For a tally that must not count a slip twice: how many bytes of `countedSlip` the counted-slip
    // look-up found counted when the count was decided (0: none). The look-up runs again under the
    // customer's row lock, in the saving transaction, and the save is refused (`SlipCountedMeanwhile`),
    // storing nothing, unless it finds the same. Nothing: counted whatever was counted before.
    std::optional<std::size_t> countedBefore = std::nullopt;
    // The slip as the customer sent it, when `countedSlip` is its rewrite as the doubts suggested;
    // empty when nothing was rewritten.
    Text originalSlip = Text();
};

// A slip found counted before: when, and how many of its bytes that count covers. `whole`: all of
// it (what follows, if anything, is blanks and line breaks); otherwise the counted text is its
// start and a line break follows at `length`.
struct CountedSlip {
    LocalTime time;
    std::size_t length = 0;
    bool whole = false;
};

// A new entry token: 128 random bits as 32 lower-case hex digits.
std::string entryToken();

// "统计", "增减", "清除", "撤销", "期初", "结账" (GBK).
Text journalKindWord(JournalKind kind);
// The kind a stored code stands for; nothing for a code this program does not write.
std::optional<JournalKind> journalKindOfCode(std::int64_t code);

// How much of `slip` the earlier counted text `counted` covers, the two read line by line without
// what nobody sees (line ends of any kind, blank lines, blanks at the ends of lines, a UTF-8 byte
// order mark in front): all of it when their lines are the same, its start when `slip` has more
// lines after them (`length` then ends the last line covered). Nothing otherwise, and nothing for a
// counted text that is only blanks. A start that ends inside a line is no match: "01=10" is not
// counted inside "01=100".
std::optional<CountedSlip> slipCoverage(std::string_view counted, std::string_view slip);

// The same for one slip against many counted texts, as a look-up over a customer's journal asks:
// the slip is split into its lines once, and each counted text only as far as it matches.
class SlipToFind {
public:
    explicit SlipToFind(std::string_view slip);
    std::optional<CountedSlip> coveredBy(std::string_view counted) const;

private:
    struct Line {
        std::string_view text;
        std::size_t end; // where the line's text ends in the slip
    };
    std::string_view m_slip;
    std::vector<Line> m_lines;
};

// The stored form of a time, "YYYY/MM/DD HH:MM:SS" (sorting as text sorts by time), and back.
std::optional<LocalTime> parseTimestamp(std::string_view text);

// The slip up to its first line break (GBK).
Text firstLine(std::string_view slip);

} // namespace lorvane
