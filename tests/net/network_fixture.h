#pragma once

#include "https_server.h"
#include "net/qt_update_network.h"
#include "support/wine.h"
#include "test_authority.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace lorvane::test {

// Limits short enough for a test to see a deadline pass; Qt's inactivity timeout is kept long so
// that only the overall deadline can end a request that keeps trickling.
inline net::NetworkLimits testLimits()
{
    net::NetworkLimits limits;
    limits.requestDeadline = std::chrono::milliseconds(600);
    limits.downloadDeadline = std::chrono::milliseconds(1500);
    limits.inactivityTimeout = std::chrono::milliseconds(20'000);
    return limits;
}

// Why a test that needs a TLS handshake with the loopback server steps aside under Wine. Qt's
// Schannel hands a certificate list to PFXImportCertStore, which Wine's crypt32 (8.0) refuses
// without a private key, so the client cannot be told of the test authority; and a server finds
// its certificate's chain with CertFindChainInStore, which Wine leaves unimplemented, so no
// handshake completes. Both work on Windows, where these tests mean what they say.
inline constexpr const char* NoLoopbackTlsUnderWine =
    "Wine's crypt32 cannot hold the test authority for Qt's Schannel nor let it serve the loopback "
    "server's certificate (PFXImportCertStore, CertFindChainInStore); the test runs on Windows and Linux.";

// A client that trusts the test authority, as the program trusts the system's.
inline std::unique_ptr<net::QtUpdateNetwork> trustingNetwork(net::NetworkLimits limits = testLimits())
{
    auto network = std::make_unique<net::QtUpdateNetwork>(limits);
    network->addTrustedAuthorities({testCertificates().authority});
    return network;
}

// Runs the event loop until `done` holds, for at most ten seconds.
inline bool spinUntil(const std::function<bool()>& done, int limitMs = 10'000)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Lets the event loop run for a while, so that anything still on its way can arrive.
inline void settle(int ms = 100)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace lorvane::test
