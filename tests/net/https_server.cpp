#include "https_server.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>

namespace lorvane::test {

namespace {

const ServerIdentity& identityFor(HttpsServer::Identity identity)
{
    const TestCertificates& certificates = testCertificates();
    switch (identity) {
    case HttpsServer::Identity::OtherHost:
        return certificates.otherHost;
    case HttpsServer::Identity::Stranger:
        return certificates.stranger;
    default:
        return certificates.loopback;
    }
}

} // namespace

HttpsServer::HttpsServer(Identity identity)
    : m_identity(identity)
{
    if (identity == Identity::PlainHttp || identity == Identity::SilentTcp) {
        m_server = std::make_unique<QTcpServer>();
    } else {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identityFor(identity).certificate);
        tls.setPrivateKey(identityFor(identity).key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(tls);
        m_server = std::move(server);
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++connections;
            serve(socket);
        }
    });
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
}

HttpsServer::~HttpsServer() = default;

quint16 HttpsServer::port() const
{
    return m_server->serverPort();
}

QString HttpsServer::base() const
{
    const bool plain = m_identity == Identity::PlainHttp || m_identity == Identity::SilentTcp;
    return QStringLiteral("%1://127.0.0.1:%2").arg(plain ? "http" : "https").arg(port());
}

void HttpsServer::route(const QByteArray& path, Response response)
{
    m_routes.insert_or_assign(path, std::move(response));
}

void HttpsServer::serve(QTcpSocket* socket)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (m_identity == Identity::SilentTcp)
        return; // accepts, then never says a word: not even the TLS handshake
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0 || buffer->isEmpty())
            return;
        const QByteArray head = buffer->left(end + 4);
        buffer->clear();
        answer(socket, head);
    });
}

void HttpsServer::answer(QTcpSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    requests.append({path, head});

    const auto found = m_routes.find(path);
    const Response response = found != m_routes.end() ? found->second : Response("404 Not Found", "not here");
    QByteArray reply = "HTTP/1.1 " + response.status + "\r\n";
    if (!response.withoutLength)
        reply += "Content-Length: "
            + QByteArray::number(response.announcedLength.value_or(response.body.size())) + "\r\n";
    for (const auto& [name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    reply += "Connection: close\r\n\r\n";
    socket->write(reply);

    const QByteArray body = response.sendOnly >= 0 ? response.body.left(response.sendOnly) : response.body;
    const bool hangOn = response.sendOnly >= 0;
    const int parts = std::max(1, response.parts);
    const qsizetype partSize = (body.size() + parts - 1) / parts;
    QPointer<QTcpSocket> guarded(socket);
    for (int i = 0; i < parts; ++i) {
        const QByteArray part = body.mid(i * partSize, partSize);
        const bool last = i == parts - 1;
        QTimer::singleShot(i * response.pauseMs, this, [guarded, part, last, hangOn] {
            if (!guarded)
                return;
            guarded->write(part);
            if (last && !hangOn)
                guarded->disconnectFromHost();
        });
    }
}

} // namespace lorvane::test
