#pragma once

// The store tests run on both books from one table of cases: the embedded file in a temporary
// folder and a server book in a fresh database of the test server (skipped, with a message, when
// no server is named). What "another program" does to the book goes through a second store on the
// same book, so that the same step means the same on both.

#include "customers/book_store.h"
#include "customers/file_book.h"
#include "customers/foreign_client.h"
#include "customers/pq.h"
#include "customers/server_book.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lorvane::test {

enum class BookKind { Embedded, Server };

inline std::string bookKindName(const testing::TestParamInfo<BookKind>& info)
{
    return info.param == BookKind::Embedded ? "Embedded" : "Server";
}

inline const auto BothBooks = testing::Values(BookKind::Embedded, BookKind::Server);

// Where a test's book lives, and stores opened on it.
class BookPlace {
public:
    explicit BookPlace(BookKind kind)
        : m_kind(kind)
    {
        if (kind == BookKind::Server && testServer())
            m_database = std::make_unique<TestDatabase>();
    }

    BookKind kind() const { return m_kind; }
    bool available() const { return m_kind == BookKind::Embedded || m_database != nullptr; }
    // The embedded book's file.
    std::string path() const { return m_folder.file("TolmUser.db"); }
    const TempFolder& folder() const { return m_folder; }
    std::string conninfo() const { return m_database ? m_database->conninfo() : std::string(); }

    // A store of the place's kind, not yet open; `wait` is the lock wait of either kind.
    std::unique_ptr<BookStore> make(int wait = 3000) const
    {
        if (m_kind == BookKind::Embedded)
            return std::make_unique<FileBook>(wait);
        return std::make_unique<ServerBook>(wait);
    }
    Status open(BookStore& store) const
    {
        if (m_kind == BookKind::Embedded)
            return static_cast<FileBook&>(store).open(m_folder.path());
        return static_cast<ServerBook&>(store).open(conninfo());
    }
    void close(BookStore& store) const
    {
        if (m_kind == BookKind::Embedded)
            static_cast<FileBook&>(store).close();
        else
            static_cast<ServerBook&>(store).close();
    }
    std::unique_ptr<BookStore> opened(int wait = 3000) const
    {
        std::unique_ptr<BookStore> store = make(wait);
        const Status status = open(*store);
        EXPECT_TRUE(status.ok()) << "the test book opens";
        return store;
    }

    // Lets another program store a name twice, as an earlier book or a careless one may: the
    // unique index on the name goes.
    void allowNamesTwice() const
    {
        if (m_kind == BookKind::Embedded)
            ForeignClient(path()).execute("DROP INDEX IF EXISTS Vokuser_yonghu");
        else
            pq::Connection(conninfo()).execute("DROP INDEX IF EXISTS vokuser_yonghu_unique");
    }

    // The whole book as another program sees it, and replaced by another program.
    BookImage image() const
    {
        auto other = opened();
        Outcome<BookImage> image = other->readImage();
        EXPECT_TRUE(image.ok());
        return image.ok() ? *image : BookImage();
    }
    void replace(const BookImage& image) const
    {
        auto other = opened();
        EXPECT_TRUE(other->writeImage(image).ok());
    }

private:
    BookKind m_kind;
    TempFolder m_folder;
    std::unique_ptr<TestDatabase> m_database;
};

inline bool sameImage(const BookImage& a, const BookImage& b)
{
    return a.rows == b.rows && a.journal == b.journal;
}

} // namespace lorvane::test
