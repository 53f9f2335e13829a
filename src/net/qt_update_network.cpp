#include "net/qt_update_network.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace lorvane::net {

struct QtUpdateNetwork::Download {
    QNetworkReply* reply = nullptr;
    QFile file;
    DownloadEventHandler handler;
    QTimer deadline;
    qint64 announced = -1; // the total length, once the final response's headers gave it
    bool failed = false;
    bool ended = false;
};

namespace {

int milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(duration.count(), INT_MAX));
}

bool isSuccessStatus(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

} // namespace

std::optional<QUrl> httpsUrl(const std::string& url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return std::nullopt;
    return parsed;
}

bool sameOrigin(const QUrl& from, const QUrl& to)
{
    return to.isValid() && to.scheme().compare(from.scheme(), Qt::CaseInsensitive) == 0
        && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && to.port(443) == from.port(443);
}

QtUpdateNetwork::QtUpdateNetwork(NetworkLimits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_tls(QSslConfiguration::defaultConfiguration())
{
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_tls.setProtocol(QSsl::SecureProtocols);
}

QtUpdateNetwork::~QtUpdateNetwork()
{
    cancelDownload();
}

void QtUpdateNetwork::addTrustedAuthorities(const QList<QSslCertificate>& authorities)
{
    // Setting the list ends Qt's loading of the system's roots on demand, so they go in first.
    QList<QSslCertificate> trusted = m_tls.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    trusted += authorities;
    m_tls.setCaCertificates(trusted);
}

QNetworkReply* QtUpdateNetwork::send(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_limits.maxRedirects);
    request.setTransferTimeout(milliseconds(m_limits.inactivityTimeout));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Asked for plainly, Qt would offer gzip and unpack it: the length announced and the bytes
    // written would then be different things.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setSslConfiguration(m_tls);

    QNetworkReply* reply = m_manager.get(request);
    // The channel is only as trustworthy as the server named in the settings; a redirect to any
    // other place, plain http above all, ends the request.
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl& target) {
        if (sameOrigin(url, url.resolved(target)))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    return reply;
}

std::optional<std::string> QtUpdateNetwork::get(const std::string& urlText, std::size_t maxBytes)
{
    const std::optional<QUrl> url = httpsUrl(urlText);
    if (!url)
        return std::nullopt;

    QNetworkReply* reply = send(*url);
    std::string body;
    bool refused = false;
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (body.size() + static_cast<std::size_t>(chunk.size()) > maxBytes) {
            refused = true;
            reply->abort();
            return;
        }
        body.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    };

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        refused = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(milliseconds(m_limits.requestDeadline));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    if (!refused && reply->bytesAvailable() > 0)
        take();

    // A redirect left unfollowed (past the limit) ends without an error but is no answer.
    const bool ok = !refused && reply->error() == QNetworkReply::NoError && isSuccessStatus(reply);
    reply->disconnect();
    reply->deleteLater();
    if (!ok)
        return std::nullopt;
    return body;
}

void QtUpdateNetwork::startDownload(
    const std::string& url, const std::string& filePath, DownloadEventHandler handler)
{
    cancelDownload();
    m_received = 0;
    m_download = std::make_unique<Download>();
    Download& d = *m_download;
    d.handler = std::move(handler);
    d.file.setFileName(QString::fromUtf8(filePath.data(), static_cast<qsizetype>(filePath.size())));

    const std::optional<QUrl> parsed = httpsUrl(url);
    // A fresh file only: whatever already sits under the name, a link above all, is not written
    // through.
    if (!parsed || !d.file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        d.failed = true;
        // The end is still reported from the event loop, as every other end is.
        const Download* started = &d;
        QMetaObject::invokeMethod(
            this,
            [this, started] {
                if (m_download.get() == started)
                    finishDownload();
            },
            Qt::QueuedConnection);
        return;
    }

    d.reply = send(*parsed);
    const auto announce = [this] {
        Download& d = *m_download;
        if (d.announced >= 0 || d.failed || !isSuccessStatus(d.reply))
            return;
        bool ok = false;
        const qint64 total = d.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // Without an announced length no download can ever be checked for completeness.
        if (!ok || total < 0) {
            d.failed = true;
            d.reply->abort();
            return;
        }
        d.announced = total;
        d.handler(DownloadEvent::TotalLength, static_cast<double>(total));
    };
    const auto receive = [this, announce] {
        announce();
        // The length's handler may have cancelled the download.
        if (!m_download || m_download->failed || m_download->ended)
            return;
        Download& d = *m_download;
        const QByteArray chunk = d.reply->readAll();
        if (d.announced < 0)
            return; // the body of a redirect
        if (m_received + chunk.size() > d.announced || d.file.write(chunk) != chunk.size()) {
            d.failed = true;
            d.reply->abort();
            return;
        }
        m_received += chunk.size();
    };
    connect(d.reply, &QNetworkReply::metaDataChanged, this, announce);
    connect(d.reply, &QNetworkReply::readyRead, this, receive);
    connect(d.reply, &QNetworkReply::finished, this, [this, receive] {
        if (!m_download->failed && m_download->reply->bytesAvailable() > 0)
            receive();
        if (m_download)
            finishDownload();
    });
    d.deadline.setSingleShot(true);
    connect(&d.deadline, &QTimer::timeout, this, [this] {
        m_download->failed = true;
        m_download->reply->abort();
    });
    d.deadline.start(milliseconds(m_limits.downloadDeadline));
}

void QtUpdateNetwork::finishDownload()
{
    if (!m_download || m_download->ended)
        return;
    Download& d = *m_download;
    d.ended = true;
    d.deadline.stop();
    bool complete = !d.failed && d.announced >= 0 && m_received == d.announced;
    if (d.reply) {
        complete = complete && d.reply->error() == QNetworkReply::NoError;
        d.reply->disconnect(this);
        d.reply->deleteLater();
        d.reply = nullptr;
    }
    if (d.file.isOpen()) {
        complete = d.file.flush() && complete;
        d.file.close();
        complete = complete && d.file.error() == QFileDevice::NoError;
    }
    // Last, since the handler may close the window or start the next thing.
    const DownloadEventHandler handler = d.handler;
    handler(DownloadEvent::Ended, complete ? DownloadSucceeded : DownloadFailed);
}

std::int64_t QtUpdateNetwork::bytesReceived() const
{
    return m_received;
}

void QtUpdateNetwork::cancelDownload()
{
    if (!m_download)
        return;
    const std::unique_ptr<Download> d = std::move(m_download);
    if (d->reply) {
        d->reply->disconnect(this);
        d->reply->abort();
        d->reply->deleteLater();
    }
    d->file.close();
}

} // namespace lorvane::net
