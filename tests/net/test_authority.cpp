#include "test_authority.h"

#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace lorvane::test {

namespace {

QByteArray readMade(const QString& folder, const QString& name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test certificate " + file.fileName().toStdString());
    return file.readAll();
}

ServerIdentity identity(const QString& folder, const QString& name)
{
    ServerIdentity made{QSslCertificate(readMade(folder, name + ".crt"), QSsl::Pem),
        QSslKey(readMade(folder, name + ".key"), QSsl::Rsa, QSsl::Pem)};
    if (made.certificate.isNull() || made.key.isNull())
        throw std::runtime_error("unreadable test certificate " + name.toStdString());
    return made;
}

TestCertificates readCertificates(const QString& folder)
{
    TestCertificates made;
    made.authority = QSslCertificate(readMade(folder, "ca.crt"), QSsl::Pem);
    made.loopback = identity(folder, "loopback");
    made.otherHost = identity(folder, "other-host");
    made.stranger = identity(folder, "stranger");
    return made;
}

TestCertificates makeCertificates()
{
#ifdef _WIN32
    // A Windows program cannot start the build machine's openssl and wait for it: CTest makes them
    // with the same script before the first test that needs them.
    return readCertificates(QStringLiteral(LORVANE_TEST_CERTIFICATES));
#else
    const TempFolder folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENSSL"), QStringLiteral(LORVANE_OPENSSL));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"),
        {QStringLiteral(LORVANE_TEST_CERTIFICATE_SCRIPT), QString::fromStdString(folder.path())});
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error("making the test certificates failed:\n" + process.readAllStandardError().toStdString());
    return readCertificates(QString::fromStdString(folder.path()));
#endif
}

} // namespace

const TestCertificates& testCertificates()
{
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}

} // namespace lorvane::test
