#include "test_authority.h"

#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace lorvane::test {

namespace {

class OpenSsl {
public:
    explicit OpenSsl(const TempFolder& folder)
        : m_folder(folder)
    {
    }

    void run(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(m_folder.path()));
        process.start(QStringLiteral(LORVANE_OPENSSL), arguments);
        if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            throw std::runtime_error("openssl failed: " + arguments.join(' ').toStdString() + "\n"
                + process.readAllStandardError().toStdString());
    }

    QByteArray read(const char* name) const
    {
        QFile file(QString::fromStdString(m_folder.file(name)));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("cannot read ") + name);
        return file.readAll();
    }

    void write(const char* name, const QByteArray& content) const
    {
        QFile file(QString::fromStdString(m_folder.file(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error(std::string("cannot write ") + name);
    }

    // A self-signed authority.
    void authority(const QString& name, const QString& subject) const
    {
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            name + ".key", "-out", name + ".crt", "-days", "2", "-subj", subject, "-addext",
            "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }

    // A server certificate for the given subject alternative name, issued by an authority.
    ServerIdentity server(const QString& name, const QString& issuer, const QByteArray& altName) const
    {
        write((name + ".ext").toUtf8().constData(),
            "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n"
            "subjectAltName="
                + altName + "\n");
        run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
            name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
        run({"x509", "-req", "-in", name + ".csr", "-CA", issuer + ".crt", "-CAkey", issuer + ".key",
            "-CAcreateserial", "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"});
        ServerIdentity identity{QSslCertificate(read((name + ".crt").toUtf8().constData()), QSsl::Pem),
            QSslKey(read((name + ".key").toUtf8().constData()), QSsl::Ec, QSsl::Pem)};
        if (identity.certificate.isNull() || identity.key.isNull())
            throw std::runtime_error("unreadable test certificate " + name.toStdString());
        return identity;
    }

private:
    const TempFolder& m_folder;
};

TestCertificates makeCertificates()
{
    const TempFolder folder;
    const OpenSsl openssl(folder);
    openssl.authority("ca", "/CN=Lorvane Test Authority");
    openssl.authority("stranger-ca", "/CN=Nobody Trusts This Authority");
    TestCertificates made;
    made.authority = QSslCertificate(openssl.read("ca.crt"), QSsl::Pem);
    made.loopback = openssl.server("loopback", "ca", "IP:127.0.0.1");
    made.otherHost = openssl.server("other-host", "ca", "DNS:update.invalid");
    made.stranger = openssl.server("stranger", "stranger-ca", "IP:127.0.0.1");
    return made;
}

} // namespace

const TestCertificates& testCertificates()
{
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}

} // namespace lorvane::test
