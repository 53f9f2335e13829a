/*
 * Turns the settings' server section, or a path or URI a script gives, into a customer book behind
 * the common `BookStore` interface. On the settings path, bookServerSettings reads the GBK texts,
 * makeBook picks the kind and openBook opens what it made. The choice hangs on serverConnInfo: an
 * empty result means the embedded file, anything else the server. openBookAt skips the settings,
 * telling the kind from the text's prefix, and makes and opens the store in one call.
 */
#include "customers/open_book.h"

#include "customers/file_book.h"
#include "customers/server_address.h"
#include "customers/server_book.h"
#include "settings/settings_store.h"
#include "text/gbk.h"

namespace lorvane {

namespace {

// Strips only spaces and tabs, so a setting of nothing but blanks counts as not given. " 5432\t"
// has first = 1 and last = 4, and the 4 characters "5432" remain.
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
    // The address alone decides: with a port and a database filled in but a blank address, the
    // result is still empty and makeBook makes the file book.
    if (address.empty())
        return {};
    ServerAddress server;
    server.set("host", address);
    // A blank field leaves its keyword unset instead of setting it to an empty value.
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

MadeBook makeBook(const BookServerSettings& settings)
{
    MadeBook made;
    if (serverConnInfo(settings).empty()) {
        auto file = std::make_unique<FileBook>();
        // Taken before the move, which leaves `file` null. The pointer owns nothing and is good
        // only as long as `store` keeps the book.
        made.file = file.get();
        made.store = std::move(file);
    } else {
        auto server = std::make_unique<ServerBook>();
        made.server = server.get();
        made.store = std::move(server);
    }
    return made;
}

// The kind comes from the pointers, not from the settings again: makeBook sets exactly one, so a
// null `file` means `server` can be used.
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

// The match is case-sensitive and at the start only; a conninfo such as "host=db dbname=book" is
// taken for a file path.
bool isServerUri(std::string_view fileOrUri)
{
    return fileOrUri.starts_with("postgresql://") || fileOrUri.starts_with("postgres://");
}

Outcome<std::unique_ptr<BookStore>> openBookAt(const std::string& fileOrUri, BookAccess access)
{
    if (isServerUri(fileOrUri)) {
        auto server = std::make_unique<ServerBook>();
        Status opened = server->open(fileOrUri);
        // On failure the unopened store is destroyed on return and the caller gets only the
        // reports.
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
    // A successful status can carry reports too; they move to the outcome because `opened` ends
    // with this call.
    for (Report& warning : opened.reports())
        book.report(std::move(warning));
    return book;
}

} // namespace lorvane
