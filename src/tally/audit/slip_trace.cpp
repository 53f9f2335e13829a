/*
 * Maps a byte of a text rewritten several times back to the slip character it came from. Each
 * Rewrite gathers the pieces of one new text from keep and insert calls made in text order, and
 * finish hands them to the trace as one step. originOf then walks the steps from newest to oldest.
 * One rewrite must finish before the next begins, since its offsets refer to the latest finished
 * text.
 */
#include "tally/audit/slip_trace.h"

#include "platform/memory.h"
#include "text/text.h"

#include <algorithm>
#include <stdexcept>

namespace lorvane {

namespace {

// Offsets below this fit in 31 bits, which leaves the top bit of Piece::source free for the
// inserted mark.
constexpr std::size_t Limit = 0x7FFFFFFF;

} // namespace

SlipTrace::SlipTrace(std::string_view slip)
    : m_size(slip.size())
    , m_charStarts(slip.size(), false)
{
    if (slip.size() >= Limit)
        throw std::length_error("slip too long to trace");
    for (std::size_t pos = 0; pos < slip.size(); pos += charLengthAt(slip, pos))
        m_charStarts[pos] = true;
}

// The pieces are found mostly in order, so the search gallops out from the last one found.
std::size_t SlipTrace::Step::pieceAt(std::uint32_t pos) const
{
    // Most often the piece is the last one found or the next.
    for (std::size_t near = finger; near < finger + 2 && near < pieces.size(); ++near) {
        if (pieces[near].out <= pos && (near + 1 == pieces.size() || pieces[near + 1].out > pos))
            return finger = near;
    }
    // Doubling strides bracket pos: low ends at or before it, high after it or at the end. A
    // step's first piece starts at 0, so the backward loop must stop.
    std::size_t low = finger, high = finger + 1;
    if (pieces[finger].out <= pos) {
        for (std::size_t stride = 1; high < pieces.size() && pieces[high].out <= pos; stride *= 2) {
            low = high;
            high = std::min(pieces.size(), high + stride);
        }
    } else {
        high = finger;
        for (std::size_t stride = 1; pieces[low].out > pos; stride *= 2) {
            high = low;
            low = low > stride ? low - stride : 0;
        }
    }
    // The last piece in [low, high) that starts at or before pos.
    const auto it = std::upper_bound(pieces.begin() + static_cast<std::ptrdiff_t>(low),
        pieces.begin() + static_cast<std::ptrdiff_t>(high), pos,
        [](std::uint32_t p, const Piece& piece) { return p < piece.out; });
    // upper_bound gives the first piece past pos, so the one before holds it: with starts 0, 4, 9
    // and pos 5 it finds 9, and the answer is index 1.
    finger = static_cast<std::size_t>(it - pieces.begin()) - 1;
    return finger;
}

std::uint32_t SlipTrace::originOf(std::size_t pos) const
{
    auto p = static_cast<std::uint32_t>(pos);
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
        // In a kept piece with out 4 and in 6, byte 5 becomes 6 + (5 - 4) = 7; all bytes of an
        // inserted piece become the same old byte.
        const Piece& piece = step->pieces[step->pieceAt(p)];
        p = piece.inserted() ? piece.in() : piece.in() + (p - piece.out);
    }
    // The second byte of a character comes from the character.
    if (p < m_charStarts.size() && !m_charStarts[p])
        --p;
    return p;
}

void SlipTrace::appended(std::size_t count)
{
    Rewrite rewrite(*this);
    rewrite.keep(0, m_size);
    rewrite.insert(count);
    rewrite.finish();
}

SlipTrace::Rewrite::Rewrite(SlipTrace& trace, Drops drops, std::size_t pieces)
    : m_trace(trace)
    , m_recordDrops(drops == Drops::Recorded)
    , m_oldSize(trace.m_size)
{
    m_pieces.reserve(pieces);
    adviseLargeBuffer(m_pieces.data(), m_pieces.capacity() * sizeof(Piece));
}

void SlipTrace::Rewrite::expect(std::size_t drops)
{
    m_pieces.reserve(m_pieces.size() + drops + 2);
    adviseLargeBuffer(m_pieces.data(), m_pieces.capacity() * sizeof(Piece));
    if (m_recordDrops) {
        m_trace.m_dropped.reserve(m_trace.m_dropped.size() + drops);
        adviseLargeBuffer(m_trace.m_dropped.data(), m_trace.m_dropped.capacity() * sizeof(Span));
    }
}

void SlipTrace::Rewrite::grow(std::size_t count)
{
    // Subtracting keeps a huge count from wrapping the sum; m_size is always below Limit here.
    if (count >= Limit - m_size)
        throw std::length_error("text too long to trace");
    m_size += count;
}

void SlipTrace::Rewrite::keep(std::size_t from, std::size_t count)
{
    if (count == 0)
        return;
    if (from > m_next)
        drop(m_next, from);
    // A stretch that carries on from the last kept piece lengthens it: after keep(0, 4), keep(4,
    // 3) adds no piece.
    const bool continues = !m_pieces.empty() && !m_pieces.back().inserted()
        && m_pieces.back().in() + (m_size - m_pieces.back().out) == from;
    if (!continues)
        m_pieces.push_back({static_cast<std::uint32_t>(m_size), static_cast<std::uint32_t>(from)});
    grow(count);
    m_next = from + count;
}

void SlipTrace::Rewrite::insert(std::size_t count)
{
    if (count == 0)
        return;
    if (m_pieces.empty() || !m_pieces.back().inserted()) {
        // Inserted text comes from the byte before it; at the very start, from the first.
        std::uint32_t in = 0;
        // After keep(0, 4) on a new rewrite this gives 0 + (4 - 1 - 0) = 3, the last byte kept.
        if (!m_pieces.empty())
            in = m_pieces.back().in() + static_cast<std::uint32_t>(m_size - 1 - m_pieces.back().out);
        m_pieces.push_back({static_cast<std::uint32_t>(m_size), in | Piece::Inserted});
    }
    grow(count);
}

void SlipTrace::Rewrite::drop(std::size_t from, std::size_t to)
{
    // The rewrite's own step is not in the trace until finish, so originOf still reads these as
    // old-text offsets.
    if (m_recordDrops)
        m_trace.m_dropped.push_back({m_trace.originOf(from), m_trace.originOf(to - 1)});
}

void SlipTrace::Rewrite::finish()
{
    if (m_next < m_oldSize)
        drop(m_next, m_oldSize);
    // A step that kept everything as it was changes nothing to follow.
    const bool unchanged = m_size == m_oldSize && m_pieces.size() == 1 && !m_pieces.front().inserted()
        && m_pieces.front().in() == 0;
    // Steps without pieces are not stored, because pieceAt reads pieces[finger] unchecked. The
    // move empties the rewrite, so it finishes once.
    if (!unchanged && !m_pieces.empty())
        m_trace.m_steps.push_back({std::move(m_pieces), 0});
    m_trace.m_size = m_size;
}

} // namespace lorvane
