#pragma once

// Certificates for the loopback test server, made by make_test_certificates.sh once per test run: a test
// authority that the client is told to trust, a server certificate it issued for 127.0.0.1, one it
// issued for another host, and one for 127.0.0.1 from an authority nobody trusts.

#include <QSslCertificate>
#include <QSslKey>

namespace lorvane::test {

struct ServerIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

struct TestCertificates {
    QSslCertificate authority;
    ServerIdentity loopback; // IP 127.0.0.1, by the test authority
    ServerIdentity otherHost; // DNS update.invalid, by the test authority
    ServerIdentity stranger; // IP 127.0.0.1, by an authority of its own
};

const TestCertificates& testCertificates();

} // namespace lorvane::test
