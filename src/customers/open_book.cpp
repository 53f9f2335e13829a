#include "customers/open_book.h"

#include "customers/file_book.h"
#include "customers/server_book.h"
#include "settings/settings_store.h"
#include "text/gbk.h"

namespace lorvane {

namespace {

// A value as libpq's conninfo reads it: in single quotes, with quote and backslash escaped.
std::string quoted(const std::string& value)
{
    std::string out = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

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
    std::string conninfo = "host=" + quoted(address);
    const auto add = [&](const char* keyword, const Text& value) {
        const std::string text = trimmedUtf8(value);
        if (!text.empty())
            conninfo += std::string(" ") + keyword + "=" + quoted(text);
    };
    add("port", settings.port);
    add("dbname", settings.database);
    add("user", settings.user);
    // A socket folder is this computer: nothing travels over a network.
    if (address.front() != '/') {
        conninfo += " sslmode='verify-full'";
        add("sslrootcert", settings.certificate);
    }
    // A server that went away is given up after this long, not after the system's own minutes.
    conninfo += " connect_timeout='10' application_name='Lorvane'";
    return conninfo;
}

MadeBook makeBook(const BookServerSettings& settings)
{
    MadeBook made;
    if (serverConnInfo(settings).empty()) {
        auto file = std::make_unique<FileBook>();
        made.file = file.get();
        made.store = std::move(file);
    } else {
        auto server = std::make_unique<ServerBook>();
        made.server = server.get();
        made.store = std::move(server);
    }
    return made;
}

Status openBook(const MadeBook& book, const std::string& programDir, const BookServerSettings& settings)
{
    if (book.file != nullptr)
        return book.file->open(programDir);
    return book.server->open(serverConnInfo(settings));
}

void closeBook(BookStore& store)
{
    store.close();
}

bool isServerUri(std::string_view fileOrUri)
{
    return fileOrUri.starts_with("postgresql://") || fileOrUri.starts_with("postgres://");
}

Outcome<std::unique_ptr<BookStore>> openBookAt(const std::string& fileOrUri, BookAccess access)
{
    if (isServerUri(fileOrUri)) {
        auto server = std::make_unique<ServerBook>();
        if (Status opened = server->open(fileOrUri); !opened)
            return Outcome<std::unique_ptr<BookStore>>::failed(std::move(opened.reports()));
        return Outcome<std::unique_ptr<BookStore>>(std::unique_ptr<BookStore>(std::move(server)));
    }
    auto file = std::make_unique<FileBook>();
    Status opened = access == BookAccess::ReadOnly ? file->openReadOnly(fileOrUri) : file->openAt(fileOrUri);
    if (!opened)
        return Outcome<std::unique_ptr<BookStore>>::failed(std::move(opened.reports()));
    return Outcome<std::unique_ptr<BookStore>>(std::unique_ptr<BookStore>(std::move(file)));
}

} // namespace lorvane
