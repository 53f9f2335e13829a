#include "ui/slip_feed.h"

#include "tally/slip_sender.h"

namespace lorvane::ui {

SlipFeed::Arrival SlipFeed::offer(const Text& text, bool own, bool boxFree, std::string_view keywordText)
{
    // Only a text differing from the one before is new, whoever copied either.
    if (text == m_last)
        return Arrival::Repeat;
    m_last = text;
    if (own)
        return Arrival::Own;
    if (!hasBetLikeRun(text, keywordText))
        return Arrival::NotASlip;
    // The box takes a slip only when none waits before it: slips come in the order they were copied.
    if (boxFree && m_waiting.empty())
        return Arrival::IntoBox;
    if (m_waiting.size() >= MaxWaiting)
        return Arrival::Refused;
    m_waiting.push_back(text);
    return Arrival::Waiting;
}

std::optional<Text> SlipFeed::takeNext()
{
    if (m_waiting.empty())
        return std::nullopt;
    Text next = std::move(m_waiting.front());
    m_waiting.pop_front();
    return next;
}

void SlipFeed::startFrom(const Text& current)
{
    m_last = current;
}

} // namespace lorvane::ui
