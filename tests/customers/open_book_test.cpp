#include "customers/customer_notices.h"
#include "customers/file_book.h"
#include "customers/open_book.h"
#include "settings/settings_store.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace lorvane {
namespace {

using test::gbk;
using test::reportTexts;
using test::TempFolder;

BookServerSettings server(const char* address, const char* port = "", const char* database = "",
    const char* user = "", const char* certificate = "")
{
    return BookServerSettings{gbk(address), gbk(port), gbk(database), gbk(user), gbk(certificate)};
}

TEST(OpenBookTest, TheSettingsBecomeAConninfoThatChecksARemoteServer)
{
    // Given up after a few seconds, and a link gone silent found by keepalives.
    const std::string timeouts = " connect_timeout='5' keepalives='1' keepalives_idle='5' "
                                 "keepalives_interval='2' keepalives_count='3' tcp_user_timeout='10000' "
                                 "application_name='Lorvane'";
    struct Case {
        const char* name;
        BookServerSettings settings;
        std::string conninfo;
    } cases[] = {
        {"NoAddressIsTheEmbeddedBook", server("", "5432", "book", "clerk"), ""},
        {"BlanksAloneAreNoAddress", server("  "), ""},
        {"RemoteIsVerifiedAgainstTheCertificate",
            server(" db.example ", "5433", "账本", "clerk", "/etc/ca.pem"),
            "host='db.example' port='5433' dbname='账本' user='clerk' sslrootcert='/etc/ca.pem' "
            "sslmode='verify-full'"
                + timeouts},
        {"RemoteWithoutCertificateStillVerifies", server("10.0.0.5"),
            "host='10.0.0.5' sslmode='verify-full'" + timeouts},
        {"ASocketFolderNeedsNoTls", server("/var/run/postgresql", "", "book"),
            "host='/var/run/postgresql' dbname='book'" + timeouts},
        // libpq takes one sslmode for the whole list: a socket folder first leaves no host plain.
        {"EveryHostOfAListIsVerified", server("/nonexistent,localhost", "", "", "", "/etc/ca.pem"),
            "host='/nonexistent,localhost' sslrootcert='/etc/ca.pem' sslmode='verify-full'" + timeouts},
        // A value cannot end its quotes and add a keyword of its own.
        {"QuotesAndBackslashesStayInTheirValue", server("db", "", "", "a' password='x\\"),
            "host='db' user='a\\' password=\\'x\\\\' sslmode='verify-full'" + timeouts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serverConnInfo(c.settings), c.conninfo);
        EXPECT_EQ(makeBook(c.settings)->isEmbeddedFile(), c.conninfo.empty());
    }
}

TEST(OpenBookTest, TheSectionIsReadFromTheSettingsFile)
{
    TempFolder folder;
    const std::string path = folder.file("Voktolm.ini");
    SettingsStore settings(path);
    EXPECT_EQ(bookServerSettings(settings), BookServerSettings());
    const Text section = gbk("数据库");
    ASSERT_TRUE(settings.writeSetting(section, gbk("地址"), "db.example").ok());
    ASSERT_TRUE(settings.writeSetting(section, gbk("端口"), "5433").ok());
    ASSERT_TRUE(settings.writeSetting(section, gbk("库名"), gbk("账本")).ok());
    ASSERT_TRUE(settings.writeSetting(section, gbk("用户"), "clerk").ok());
    ASSERT_TRUE(settings.writeSetting(section, gbk("证书"), "/etc/ca.pem").ok());
    EXPECT_EQ(bookServerSettings(settings), server("db.example", "5433", "账本", "clerk", "/etc/ca.pem"));
    EXPECT_EQ(test::readBytes(path).find("password"), std::string::npos);
}

TEST(OpenBookTest, ABookNamedByAScript)
{
    TempFolder folder;
    const std::string missing = folder.file("new.db");
    const auto refused = openBookAt(missing, BookAccess::ReadOnly);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(std::filesystem::exists(missing)) << "read-only never creates";
    const auto created = openBookAt(missing);
    ASSERT_TRUE(test::succeeded(created));
    EXPECT_TRUE((*created)->isEmbeddedFile());
    EXPECT_EQ((*created)->location(), missing);
    EXPECT_EQ(test::valueOf((*created)->listNames()), TextList{gbk("张三")});
    closeBook(**created);
    EXPECT_TRUE((*created)->listNames().has(notices::BookUnusable));

    EXPECT_TRUE(isServerUri("postgresql://clerk@db/book"));
    EXPECT_TRUE(isServerUri("postgres://db"));
    EXPECT_FALSE(isServerUri("postgresql.db"));
    // Nothing listens there: the server is named, without the password, and the reason given.
    const auto unreachable
        = openBookAt("postgresql://clerk:secret@/book?host=" + folder.path() + "&port=5999");
    EXPECT_FALSE(unreachable.ok());
    EXPECT_TRUE(unreachable.has(notices::BookCannotOpen)) << reportTexts(unreachable);
    EXPECT_EQ(reportTexts(unreachable).find("secret"), std::string::npos) << reportTexts(unreachable);
    EXPECT_NE(reportTexts(unreachable).find("postgresql://clerk@"), std::string::npos)
        << reportTexts(unreachable);
}

} // namespace
} // namespace lorvane
