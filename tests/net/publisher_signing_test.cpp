// The publisher's signing steps, exactly as the README gives them, run with the openssl command
// line: the key they make and the signature they write must be what the program accepts.

#include "support/temp_folder.h"
#include "support/wine.h"
#include "update/update_verify.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lorvane {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

std::string shell(const TempFolder& folder, const QString& script)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENSSL"), QStringLiteral(LORVANE_OPENSSL));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), script});
    EXPECT_TRUE(process.waitForFinished(30'000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed().toStdString();
}

TEST(PublisherSigningTest, openSslStepsMakeWhatTheProgramAccepts)
{
    if (test::underWine())
        GTEST_SKIP() << "The publisher signs with the shell and OpenSSL of a Linux machine, which a Windows "
                        "program under Wine can start but not wait for; the same check runs on Linux.";
    const TempFolder folder;
    std::string release = "\x7f"
                          "ELF";
    for (int i = 0; i < 70'000; ++i)
        release.push_back(static_cast<char>(i * 17 % 256));
    writeBytes(folder.file("Voktolm.exe"), release);

    // Once: the key pair; the public key's 64 hex digits go into "[升级] 公钥=".
    const std::string publicHex = shell(folder,
        "\"$OPENSSL\" genpkey -algorithm ed25519 -out publisher.key\n"
        "\"$OPENSSL\" pkey -in publisher.key -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' "
        "\\n'\n");
    ASSERT_EQ(publicHex.size(), 64u);

    // Every release: the eight digits of its build number, then the executable, signed.
    shell(folder,
        "BUILD=20991231\n"
        "{ printf '%s' \"$BUILD\"; cat Voktolm.exe; } > signed-message.bin\n"
        "\"$OPENSSL\" pkeyutl -sign -rawin -inkey publisher.key -in signed-message.bin -out Voktolm.exe.sig\n"
        "rm signed-message.bin\n"
        "test \"$(wc -c < Voktolm.exe.sig)\" -eq 64\n");

    const std::optional<PublicKey> key = parsePublicKey(publicHex);
    ASSERT_TRUE(key);
    const std::string signature = readBytes(folder.file("Voktolm.exe.sig"));
    EXPECT_TRUE(verifyRelease("20991231", release, signature, *key));
    EXPECT_FALSE(verifyRelease("20991230", release, signature, *key));
}

} // namespace
} // namespace lorvane
