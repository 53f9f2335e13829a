#pragma once

// Which customer book the program and the tool use: the embedded file "TolmUser.db" beside the
// program, or a PostgreSQL server that the settings file's section 数据库 names (地址, 端口, 库名,
// 用户, 证书). The password is never in the settings: libpq finds it in its password file
// (~/.pgpass) or service file, or the server takes a client certificate.

#include "customers/book_store.h"
#include "interaction/outcome.h"
#include "text/text.h"

#include <memory>
#include <string>

namespace lorvane {

class FileBook;
class ServerBook;
class SettingsStore;

// Section 数据库 as the settings file holds it (GBK).
struct BookServerSettings {
    Text address; // 地址: a host name or address, or a socket folder starting with "/"; empty for the
                  // embedded book
    Text port; // 端口
    Text database; // 库名
    Text user; // 用户
    Text certificate; // 证书: the root certificate the server's is checked against

    bool operator==(const BookServerSettings&) const = default;
};

BookServerSettings bookServerSettings(const SettingsStore& settings);

// libpq's conninfo for the settings; empty when 地址 is empty. When any host of 地址 (a host list
// "a,b" too) is reached over the network, the connection is checked (sslmode=verify-full, with 证书
// as sslrootcert when given); only socket folders alone go without TLS. Every value is quoted as
// libpq reads it, so none can add a keyword; the timeouts of customers/server_address.h hold.
std::string serverConnInfo(const BookServerSettings& settings);

// A store of the kind the settings choose, not yet open. It says what it is, so that opening it and
// keeping the embedded file's day's copies need no guess at its kind.
struct MadeBook {
    std::unique_ptr<BookStore> store;
    FileBook* file = nullptr; // the embedded file, or null
    ServerBook* server = nullptr; // the server book, or null

    BookStore* operator->() const { return store.get(); }
};
MadeBook makeBook(const BookServerSettings& settings);
// Opens a book made by makeBook with the same settings: the server they name, or the embedded
// file in `programDir`.
Status openBook(const MadeBook& book, const std::string& programDir, const BookServerSettings& settings);

// Closes a store of either kind: the file is released, the connection ended.
void closeBook(BookStore& store);

// Whether the text names a server ("postgresql://" or "postgres://") rather than a file.
bool isServerUri(std::string_view fileOrUri);

enum class BookAccess { ReadWrite, ReadOnly };

// The book a script names: a server URI, or a book file (UTF-8 path). Read-only, a file must
// exist and is never written; writable, a missing file is created as the program creates its book.
Outcome<std::unique_ptr<BookStore>> openBookAt(
    const std::string& fileOrUri, BookAccess access = BookAccess::ReadWrite);

} // namespace lorvane
