#pragma once

// The update information text "/soft/tlwinup.txt": eight digits of the latest build, one
// separator byte, the release notes separated by "@", and a last byte that belongs to nothing.

#include "text/text.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace lorvane {

// The information text is a few lines; anything longer is not one and is not read.
inline constexpr std::size_t MaxUpdateInfoBytes = 64 * 1024;

struct UpdateInfo {
    Text latestBuild; // exactly eight ASCII digits
    TextList notes; // GBK, in order; an item may be empty
};

// Exactly eight ASCII digits: the only form of a build number, and the only text from the server
// that ever becomes part of a file name.
bool isBuildNumber(std::string_view text);

// The server's body read as the text it stands for (up to its first zero byte). Nothing when the
// body is longer than MaxUpdateInfoBytes or does not begin with a build number.
std::optional<UpdateInfo> parseUpdateInfo(std::string_view body);

// Whether `latest` announces a newer build than `current`: numerically greater, and a build
// number at all (anything else counts as 0).
bool isNewerBuild(std::string_view latest, std::string_view current);

// The notes as the notes box shows them: every item followed by an empty line.
Text releaseNotesText(const TextList& notes);

} // namespace lorvane
