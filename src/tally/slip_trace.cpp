/*
 * Maps each byte of the working text to its slip offset and carries that map through the tally's
 * rewrites. A Rewrite reads the trace's old origins while collecting the new ones aside. Calls
 * must follow the old text's order, with finish last to swap the new map in.
 */
#include "tally/slip_trace.h"

#include "text/text.h"

#include <limits>
#include <stdexcept>

namespace lorvane {

SlipTrace::SlipTrace(std::string_view slip)
{
    if (slip.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("slip too long to trace");
    m_origins.resize(slip.size());
    for (std::size_t pos = 0; pos < slip.size();) {
        const std::size_t len = charLengthAt(slip, pos);
        for (std::size_t i = 0; i < len; ++i)
            m_origins[pos + i] = static_cast<std::uint32_t>(pos);
        pos += len;
    }
}

SlipTrace::Rewrite::Rewrite(SlipTrace& trace, Drops drops)
    : m_trace(trace)
    , m_recordDrops(drops == Drops::Recorded)
{
    m_origins.reserve(trace.m_origins.size() + 16);
}

void SlipTrace::Rewrite::keep(std::size_t from, std::size_t count)
{
    if (count == 0)
        return;
    // Bytes skipped since the last keep count as dropped, so callers never report a drop
    // themselves.
    if (from > m_next)
        drop(m_next, from);
    // Copies origins, not positions, so later rewrites still point into the slip: with origins
    // 0,0,2,3, keep(2, 2) yields 2,3.
    const auto& old = m_trace.m_origins;
    m_origins.insert(m_origins.end(), old.begin() + static_cast<std::ptrdiff_t>(from),
        old.begin() + static_cast<std::ptrdiff_t>(from + count));
    m_next = from + count;
}

void SlipTrace::Rewrite::insert(std::size_t count)
{
    // Inserted text comes from the character before it; at the very start, from the first.
    const auto& old = m_trace.m_origins;
    std::uint32_t origin = 0;
    if (!m_origins.empty())
        origin = m_origins.back();
    else if (!old.empty())
        origin = old.front();
    m_origins.insert(m_origins.end(), count, origin);
}

void SlipTrace::Rewrite::drop(std::size_t from, std::size_t to)
{
    // Needs from < to. With origins 0,0,2,3, dropping [0, 2) records {0, 0}: last is where the
    // final character starts.
    if (m_recordDrops)
        m_trace.m_dropped.push_back({m_trace.m_origins[from], m_trace.m_origins[to - 1]});
}

void SlipTrace::Rewrite::finish()
{
    // The unkept tail must be dropped before the move, because drop reads the old origins.
    if (m_next < m_trace.m_origins.size())
        drop(m_next, m_trace.m_origins.size());
    m_trace.m_origins = std::move(m_origins);
}

} // namespace lorvane
