#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lorvane {

// Where every byte of the working text came from in the slip, followed through each step of the
// tally that rewrites the text. A byte's origin is the slip offset of the character it belongs to;
// text a step inserts comes from the character just before it. The steps only keep, drop and
// insert text in order, so a step is told as the stretches it keeps and inserts, and the trace
// holds those, not an origin per byte: a step changes few places of a long slip.
class SlipTrace {
    // A stretch of a step's text from `out` to the next piece: the old text's bytes from `in` on,
    // or inserted bytes that all come from the old byte `in`. Eight bytes: a long slip has a
    // piece for every line and every amount.
    struct Piece {
        static constexpr std::uint32_t Inserted = 0x80000000u;
        std::uint32_t out = 0;
        std::uint32_t source = 0; // `in`, with the top bit set for inserted bytes

        std::uint32_t in() const { return source & ~Inserted; }
        bool inserted() const { return (source & Inserted) != 0; }
    };

public:
    // A slip and every text made from it must stay under 2 GiB.
    explicit SlipTrace(std::string_view slip);

    // The slip character the byte at `pos` of the latest text came from. Fastest when the bytes
    // asked for lie close to the ones asked for before.
    std::uint32_t originOf(std::size_t pos) const;

    // A stretch of text a step dropped, as the first and the last slip character it came from.
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    // What the bracket filter dropped, in the order dropped.
    const std::vector<Span>& dropped() const { return m_dropped; }

    // The text gains `count` bytes at its end, which come from its last character.
    void appended(std::size_t count);

    // One rewrite of the traced text, told as the new text is written: which stretches of the old
    // text it keeps, in order, and how many bytes it inserts between them.
    class Rewrite {
    public:
        enum class Drops { Forgotten, Recorded };

        // `pieces`: about how many stretches the step keeps and inserts, when it can tell.
        explicit Rewrite(SlipTrace& trace, Drops drops = Drops::Forgotten, std::size_t pieces = 0);
        void keep(std::size_t from, std::size_t count);
        void insert(std::size_t count);
        // About how many stretches will be dropped, when the step learns it late.
        void expect(std::size_t drops);
        // The new text is written: it becomes the latest text.
        void finish();

    private:
        void drop(std::size_t from, std::size_t to);
        void grow(std::size_t count);

        SlipTrace& m_trace;
        const bool m_recordDrops;
        std::size_t m_oldSize;
        std::size_t m_size = 0; // of the new text so far
        std::size_t m_next = 0; // the first old byte not yet kept or dropped
        std::vector<Piece> m_pieces;
    };

private:
    struct Step {
        std::vector<Piece> pieces;
        mutable std::size_t finger = 0; // the piece found last
        std::size_t pieceAt(std::uint32_t pos) const;
    };

    std::size_t m_size = 0; // of the latest text
    std::vector<Step> m_steps;
    // Which slip bytes begin a character.
    std::vector<bool> m_charStarts;
    std::vector<Span> m_dropped;
};

// The steps tell a rewrite what they do only when a trace is asked for.
inline void keepText(SlipTrace::Rewrite* rewrite, std::size_t from, std::size_t count)
{
    if (rewrite)
        rewrite->keep(from, count);
}

inline void insertText(SlipTrace::Rewrite* rewrite, std::size_t count)
{
    if (rewrite)
        rewrite->insert(count);
}

} // namespace lorvane
