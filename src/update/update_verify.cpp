#include "update/update_verify.h"

#include "platform/files.h"
#include "update/update_info.h"

#include <cmath>
#include <stdexcept>

#include <sodium.h>

namespace lorvane {

namespace {

void ensureSodium()
{
    // Safe to call again and from any thread; it fails only when the system has no randomness,
    // which verification does not need but the library insists on.
    if (::sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

std::optional<PublicKey> parsePublicKey(std::string_view hex)
{
    if (hex.size() != 2 * PublicKeyBytes)
        return std::nullopt;
    PublicKey key{};
    std::size_t length = 0;
    const char* end = nullptr;
    if (::sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0
        || length != key.size() || end != hex.data() + hex.size())
        return std::nullopt;
    return key;
}

bool verifyRelease(std::string_view buildNumber, std::string_view executable, std::string_view signature,
    const PublicKey& key)
{
    if (!isBuildNumber(buildNumber) || signature.size() != SignatureBytes)
        return false;
    ensureSodium();
    std::string message;
    message.reserve(buildNumber.size() + executable.size());
    message.append(buildNumber).append(executable);
    return ::crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(message.data()), message.size(), key.data())
        == 0;
}

DownloadVerdict verifyDownload(
    const std::string& filePath, const DownloadRecord& record, std::string_view keyHex)
{
    if (!record.endedWithoutError)
        return DownloadVerdict::Unfinished;
    const std::optional<std::uint64_t> size = fileSize(filePath);
    if (!size || !(record.announcedLength > 0) || static_cast<double>(*size) != record.announcedLength)
        return DownloadVerdict::WrongLength;
    const std::optional<PublicKey> key = parsePublicKey(keyHex);
    if (!key)
        return DownloadVerdict::NoKey;
    if (!record.signature)
        return DownloadVerdict::NotAuthentic;
    const std::optional<std::string> bytes = readFileBytes(filePath);
    if (!bytes || bytes->size() != *size)
        return DownloadVerdict::WrongLength;
    return verifyRelease(record.buildNumber, *bytes, *record.signature, *key) ? DownloadVerdict::Installable
                                                                              : DownloadVerdict::NotAuthentic;
}

} // namespace lorvane
