#include "customers/open_book.h"

#include "customers/file_book.h"
#include "customers/server_address.h"
#include "customers/server_book.h"
#include "settings/settings_store.h"
#include "text/gbk.h"

namespace lorvane {

namespace {

std::string trimmedUtf8(const Text& gbk)
{
    std::string text = gbkToUtf8(gbk);
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

BookServerSettings bookServerSettings(const SettingsStore& settings)
{
    static const Text section = gbkText("数据库");
    BookServerSettings values;
    values.address = settings.readSetting(section, gbkText("地址"));
    values.port = settings.readSetting(section, gbkText("端口"));
    values.database = settings.readSetting(section, gbkText("库名"));
    values.user = settings.readSetting(section, gbkText("用户"));
    values.certificate = settings.readSetting(section, gbkText("证书"));
    return values;
}

std::string serverConnInfo(const BookServerSettings& settings)
{
    const std::string address = trimmedUtf8(settings.address);
    if (address.empty())
        return {};
    ServerAddress server;
    server.set("host", address);
    const auto add = [&](const char* keyword, const Text& value) {
        if (std::string text = trimmedUtf8(value); !text.empty())
            server.set(keyword, std::move(text));
    };
    add("port", settings.port);
    add("dbname", settings.database);
    add("user", settings.user);
    // Every host of a list that is not a socket folder on this computer is checked, and then the
    // certificate is needed; holdAddress adds sslmode=verify-full for them.
    if (server.reachedOverNetwork())
        add("sslrootcert", settings.certificate);
    return holdAddress(std::move(server)).conninfo;
}

std::unique_ptr<BookStore> makeBook(const BookServerSettings& settings)
{
    if (serverConnInfo(settings).empty())
        return std::make_unique<FileBook>();
    return std::make_unique<ServerBook>();
}

Status openBook(BookStore& store, const std::string& programDir, const BookServerSettings& settings)
{
    const std::string conninfo = serverConnInfo(settings);
    if (conninfo.empty())
        return static_cast<FileBook&>(store).open(programDir);
    return static_cast<ServerBook&>(store).open(conninfo);
}

void closeBook(BookStore& store)
{
    if (auto* file = dynamic_cast<FileBook*>(&store))
        file->close();
    else if (auto* server = dynamic_cast<ServerBook*>(&store))
        server->close();
}

bool isServerUri(std::string_view fileOrUri)
{
    return fileOrUri.starts_with("postgresql://") || fileOrUri.starts_with("postgres://");
}

Outcome<std::unique_ptr<BookStore>> openBookAt(const std::string& fileOrUri, BookAccess access)
{
    if (isServerUri(fileOrUri)) {
        auto server = std::make_unique<ServerBook>();
        Status opened = server->open(fileOrUri);
        if (!opened)
            return Outcome<std::unique_ptr<BookStore>>::failed(std::move(opened.reports()));
        // Opened with a warning (an address that lowers the check of the server): the caller says it.
        Outcome<std::unique_ptr<BookStore>> book(std::unique_ptr<BookStore>(std::move(server)));
        for (Report& warning : opened.reports())
            book.report(std::move(warning));
        return book;
    }
    auto file = std::make_unique<FileBook>();
    Status opened = access == BookAccess::ReadOnly ? file->openReadOnly(fileOrUri) : file->openAt(fileOrUri);
    if (!opened)
        return Outcome<std::unique_ptr<BookStore>>::failed(std::move(opened.reports()));
    Outcome<std::unique_ptr<BookStore>> book(std::unique_ptr<BookStore>(std::move(file)));
    for (Report& warning : opened.reports())
        book.report(std::move(warning));
    return book;
}

} // namespace lorvane
