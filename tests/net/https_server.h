#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the tests, over TLS with one of the test identities
// or in plain text. It answers each path from a table and can misbehave on purpose: announce a
// length it does not send, send more than it announces, go quiet, or drip its bytes slowly.

#include "test_authority.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <map>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace lorvane::test {

struct Response {
    Response(QByteArray status, QByteArray body, QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(std::move(status))
        , body(std::move(body))
        , headers(std::move(headers))
    {
    }

    QByteArray status;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<qint64> announcedLength; // Content-Length; the body's size when not given
    bool withoutLength = false; // no Content-Length at all; the end of the body is the close
    qint64 sendOnly = -1; // send this many body bytes, then stay connected and silent
    int parts = 1; // the body in this many writes...
    int pauseMs = 0; // ...this far apart
};

class HttpsServer : public QObject {
    Q_OBJECT

public:
    enum class Identity { Loopback, OtherHost, Stranger, PlainHttp, SilentTcp };

    explicit HttpsServer(Identity identity = Identity::Loopback);
    ~HttpsServer() override;

    quint16 port() const;
    // "https://127.0.0.1:<port>", or "http://..." for a plain server.
    QString base() const;
    std::string baseText() const { return base().toStdString(); }

    void route(const QByteArray& path, Response response);

    struct Request {
        QByteArray path;
        QByteArray head; // the request line and headers, as received
    };
    QList<Request> requests;
    int connections = 0; // connections accepted (and, with TLS, past the handshake)

private:
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& head);

    Identity m_identity;
    std::unique_ptr<QTcpServer> m_server;
    std::map<QByteArray, Response> m_routes;
};

} // namespace lorvane::test
