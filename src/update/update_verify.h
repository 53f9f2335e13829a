#pragma once

// Whether a downloaded executable may replace the running one. The publisher signs, with an
// Ed25519 key, the eight digits of the build number followed by the executable's bytes; the
// signature travels beside the executable as 64 raw bytes. Binding the build number into the
// signed message stops an old signed build from being announced, and installed, as a newer one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

inline constexpr std::size_t SignatureBytes = 64;
inline constexpr std::size_t PublicKeyBytes = 32;

using PublicKey = std::array<unsigned char, PublicKeyBytes>;

// The key from its setting: exactly 64 hex digits, either case. Nothing for anything else.
std::optional<PublicKey> parsePublicKey(std::string_view hex);

// True when `signature` is the publisher's signature over the build number and the executable.
bool verifyRelease(std::string_view buildNumber, std::string_view executable, std::string_view signature,
    const PublicKey& key);

// What is known about this run's download when the program ends.
struct DownloadRecord {
    bool endedWithoutError = false; // event 4 arrived and reported success
    double announcedLength = 0; // event 3's total length; 0 when none came
    std::string buildNumber; // the eight digits the download was started for
    std::optional<std::string> signature; // as fetched from the server
};

enum class DownloadVerdict {
    Installable,
    Unfinished, // failed, or never reported its end
    WrongLength, // not the length announced, or no length announced
    NoKey, // no usable public key in the settings
    NotAuthentic, // signature missing, malformed or not the publisher's for this build
};

// Checks the downloaded file against the record and the publisher's key (its setting text). The
// file is read once, after its size matched, so a file of any other size is never read.
DownloadVerdict verifyDownload(
    const std::string& filePath, const DownloadRecord& record, std::string_view keyHex);

} // namespace lorvane
