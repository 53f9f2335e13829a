#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace lorvane {

// Where every byte of the working text came from in the slip, kept up to date as each step of the
// tally rewrites the text. A byte's origin is the slip offset of the character it belongs to; text
// a step inserts comes from the character just before it. The steps only keep, drop and insert
// text in order, so the origins never decrease along the text.
class SlipTrace {
public:
    // Every byte of the slip comes from its own character. A slip needs fewer than 2^32 bytes.
    explicit SlipTrace(std::string_view slip);

    const std::vector<std::uint32_t>& origins() const { return m_origins; }

    // A stretch of text a step dropped, as the first and the last slip character it came from.
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    // What the bracket filter dropped, in the order dropped.
    const std::vector<Span>& dropped() const { return m_dropped; }

    // One rewrite of the traced text, told as the new text is written: which stretches of the old
    // text it keeps, in order, and how many bytes it inserts between them.
    class Rewrite {
    public:
        enum class Drops { Forgotten, Recorded };

        explicit Rewrite(SlipTrace& trace, Drops drops = Drops::Forgotten);
        void keep(std::size_t from, std::size_t count);
        void insert(std::size_t count);
        // The new text is written: its origins replace the old text's.
        void finish();

    private:
        void drop(std::size_t from, std::size_t to);

        SlipTrace& m_trace;
        const bool m_recordDrops;
        std::vector<std::uint32_t> m_origins;
        std::size_t m_next = 0; // the first old byte not yet kept or dropped
    };

private:
    std::vector<std::uint32_t> m_origins;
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
