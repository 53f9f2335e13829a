#include "update/update_info.h"

#include <algorithm>

namespace lorvane {

namespace {

constexpr int BuildNumberLength = 8;

} // namespace

bool isBuildNumber(std::string_view text)
{
    return text.size() == BuildNumberLength
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<UpdateInfo> parseUpdateInfo(std::string_view body)
{
    if (body.size() > MaxUpdateInfoBytes)
        return std::nullopt;
    const std::string_view text = body.substr(0, body.find('\0'));
    const std::string_view latest = text.substr(0, std::min<std::size_t>(text.size(), BuildNumberLength));
    if (!isBuildNumber(latest))
        return std::nullopt;

    UpdateInfo info;
    info.latestBuild = Text(latest);
    // Byte 9 separates, and the last byte closes the text; the notes are what lies between.
    const Text notes = midBytes(text, 10, textLength(text) - 10);
    info.notes = splitText(notes, "@");
    return info;
}

bool isNewerBuild(std::string_view latest, std::string_view current)
{
    const double latestNumber = isBuildNumber(latest) ? toNumber(latest) : 0.0;
    return latestNumber - toNumber(current) > 1e-7;
}

Text releaseNotesText(const TextList& notes)
{
    Text text;
    for (const Text& item : notes)
        text.append(item).append("\r\n\r\n");
    return text;
}

} // namespace lorvane
