#pragma once

// The update channel over Qt Network. Only https is spoken, the server's certificate is always
// checked against the trusted authorities, a redirect is followed only to the same origin, every
// request has an overall deadline besides Qt's inactivity timeout, and no compression is asked
// for, so that the bytes counted and verified are the bytes the server sent.

#include "update/update_network.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <chrono>
#include <memory>

class QNetworkReply;
class QUrl;

namespace lorvane::net {

struct NetworkLimits {
    // A whole GET. It runs on the GUI thread, which takes no input meanwhile: the update text, the
    // signature and the help page are small, and a server gone quiet must not hold the window.
    std::chrono::milliseconds requestDeadline{5'000};
    std::chrono::milliseconds downloadDeadline{30 * 60'000}; // a whole download
    std::chrono::milliseconds inactivityTimeout{30'000}; // no byte moved for this long
    int maxRedirects = 5;
};

class QtUpdateNetwork : public QObject, public UpdateNetwork {
    Q_OBJECT

public:
    explicit QtUpdateNetwork(NetworkLimits limits = {}, QObject* parent = nullptr);
    ~QtUpdateNetwork() override;

    // Trusts these authorities besides the system's (a test's own authority). There is no way to
    // accept a certificate that fails validation.
    void addTrustedAuthorities(const QList<QSslCertificate>& authorities);

    // Waits in a local event loop that leaves user input queued, so that the window cannot be
    // used while the GET runs but still repaints.
    std::optional<std::string> get(const std::string& url, std::size_t maxBytes) override;
    void startDownload(
        const std::string& url, const std::string& filePath, DownloadEventHandler handler) override;
    std::int64_t bytesReceived() const override;
    void cancelDownload() override;

private:
    struct Download;

    QNetworkReply* send(const QUrl& url);
    void finishDownload();

    NetworkLimits m_limits;
    QNetworkAccessManager m_manager;
    QSslConfiguration m_tls;
    std::unique_ptr<Download> m_download;
    std::int64_t m_received = 0;
};

// The address as a URL this channel may use: https with a host, or nothing.
std::optional<QUrl> httpsUrl(const std::string& url);

// Whether a redirect from `from` to `to` stays with the same server: same scheme, host and port.
bool sameOrigin(const QUrl& from, const QUrl& to);

} // namespace lorvane::net
