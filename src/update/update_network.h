#pragma once

// What the self-update needs of the network: one GET, and one download in the background. The
// program serves it with Qt Network (src/net/); the core's tests with a scripted stand-in.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lorvane {

// The events a download reports.
enum class DownloadEvent {
    TotalLength, // value: the total length in bytes
    Ended, // value: DownloadSucceeded or DownloadFailed
};
inline constexpr double DownloadSucceeded = 1;
inline constexpr double DownloadFailed = 0;

using DownloadEventHandler = std::function<void(DownloadEvent event, double value)>;

class UpdateNetwork {
public:
    virtual ~UpdateNetwork() = default;

    // One GET, waiting for the answer: the whole body, or nothing when the request fails, the
    // answer is no success (2xx), or the body grows past maxBytes.
    virtual std::optional<std::string> get(const std::string& url, std::size_t maxBytes) = 0;

    // Starts downloading the URL into a new file at filePath and returns at once. The handler
    // hears the total length the server announces (TotalLength) and then, exactly once, the end of the
    // task (Ended): DownloadSucceeded only when every announced byte arrived and was written, and
    // never more. Events arrive on the thread that started the download, from its event loop.
    virtual void startDownload(
        const std::string& url, const std::string& filePath, DownloadEventHandler handler)
        = 0;

    // The bytes the current download has received so far.
    virtual std::int64_t bytesReceived() const = 0;

    // Stops the current download without any further event and closes its file.
    virtual void cancelDownload() = 0;
};

} // namespace lorvane
