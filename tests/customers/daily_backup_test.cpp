/*
 * Checks the daily copy of the book on real files: the first run of a day makes it, later runs
 * that day leave it alone, and only the fourteen newest dated copies stay. The tests hand
 * backupDaily a store and a fixed clock, so they choose the day, and then look into the folder 备份
 * next to the book. What must not change is compared by bytes or file stamps taken before the
 * call. The fixture starts with one saved customer, while the fault test makes a broken or locked
 * book for each case.
 */
#include "customers/book_steps.h"
#include "customers/daily_backup.h"
#include "customers/foreign_client.h"
#include "support/book_saves.h"
#include "support/fakes.h"
#include "support/outcomes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace lorvane {
namespace {

using test::evening;
using test::FileStamp;
using test::FixedClock;
using test::ForeignClient;
using test::gbk;
using test::readBytes;
using test::succeeded;
using test::tallied;
using test::TempFolder;
using test::valueOf;
using test::writeBytes;

// A directory is listed in no fixed order, so the names are sorted and can be compared with a
// whole expected list. A stray file then fails the test as well as a missing one.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::fsPath(folder)))
        names.push_back(test::utf8Path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Only the date matters to these tests; the time of day is the same for all of them.
FixedClock day(int year, int month, int dayOfMonth)
{
    return FixedClock(LocalTime{year, month, dayOfMonth, 8, 30, 0});
}

class BackupTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(succeeded(m_store.open(m_folder.path())));
        AmountTexts amounts;
        // Index 17 is number 18, the one the slip names.
        amounts[17] = "100";
        ASSERT_TRUE(succeeded(test::saveReplacing(
            m_store, gbk("张三"), amounts, "100", gbk("18=100\r\n"), tallied(gbk("18=100\r\n")))));
    }
    // Gives only the path. The fixture does not create the folder, so the first test also shows
    // that backupDaily makes it when it is missing.
    std::string backups() const { return m_folder.file("备份"); }

    TempFolder m_folder;
    FileBook m_store;
};

TEST_F(BackupTest, FirstStartOfTheDayMakesACheckedCopy)
{
    // Month and day are padded to two digits, so sorting by name is sorting by date. The last
    // second of a day still belongs to that day.
    EXPECT_EQ(backupFileName(LocalTime{2024, 2, 10, 23, 59, 59}), "TolmUser-2024-02-10.db");
    const std::string live = m_store.filePath();
    // Bytes and stamp are taken before the backup, to show at the end that copying did not write
    // to the live book.
    const std::string liveBytes = readBytes(live);
    const FileStamp liveStamp = FileStamp::of(live);

    const BackupOutcome made = backupDaily(m_store, day(2024, 2, 10));
    ASSERT_EQ(made.result, BackupResult::Made) << made.reason;
    EXPECT_EQ(made.path, pathInDirectory(backups(), "TolmUser-2024-02-10.db"));
    // Just the finished copy is there, with no half-made file beside it.
    EXPECT_EQ(folderNames(backups()), std::vector<std::string>{"TolmUser-2024-02-10.db"});
    {
        ForeignClient copy(made.path);
        EXPECT_EQ(copy.rows("SELECT * FROM Vokuser"), ForeignClient(live).rows("SELECT * FROM Vokuser"));
        // The journal goes with the customers, so a restored book undoes and sums as the live one.
        const auto entries = copy.rows("SELECT * FROM Vokjournal");
        EXPECT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries, ForeignClient(live).rows("SELECT * FROM Vokjournal"));
        EXPECT_EQ(copy.value("PRAGMA integrity_check"), "ok");
    }
    {
        FileBook restored;
        // Opened read-only, so that looking into the copy does not change it.
        ASSERT_TRUE(succeeded(restored.openReadOnly(made.path)));
        const std::vector<JournalEntry> entries = valueOf(restored.journal(gbk("张三")));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].deltas[17], 100);
        EXPECT_EQ(entries[0].slip, gbk("18=100\r\n"));
    }
    EXPECT_EQ(readBytes(live), liveBytes);
    EXPECT_TRUE(FileStamp::of(live) == liveStamp);

    // Later the same day the copy of the first start stands.
    AmountTexts changed;
    // The live book now differs from the copy. A second backup on the same day would therefore
    // change the file, and the equal stamp below shows that none was written.
    changed[0] = "1";
    ASSERT_TRUE(succeeded(test::saveReplacing(m_store, gbk("张三"), changed, "1", "", tallied())));
    const FileStamp copyStamp = FileStamp::of(made.path);
    EXPECT_EQ(backupDaily(m_store, day(2024, 2, 10)).result, BackupResult::AlreadyMade);
    EXPECT_TRUE(FileStamp::of(made.path) == copyStamp);
    // And the store still works on the live book.
    EXPECT_EQ(valueOf(m_store.loadCustomer(gbk("张三")))->amounts[0], "1");
}

TEST_F(BackupTest, KeepsTheNewestFourteenAndNothingElseIsTouched)
{
    std::filesystem::create_directory(test::fsPath(backups()));
    // Names close to a copy's but not quite: no padded digits, a further ending, no date. Clearing
    // out old copies must pass over all of them.
    const std::vector<std::string> others
        = {"TolmUser-2024-1-1.db", "TolmUser-2024-01-01.db.bak", "notes.txt", "TolmUser-old.db"};
    for (const std::string& name : others)
        writeBytes(backups() + "/" + name, "keep me");

    // Seventeen days in a row across the end of a month: d = 1 to 3 gives 29 to 31 January, d = 4
    // to 17 gives 1 to 14 February. The three January copies are the ones to go.
    for (int d = 1; d <= 17; ++d)
        ASSERT_EQ(backupDaily(m_store, day(2024, d <= 3 ? 1 : 2, d <= 3 ? 29 + d - 1 : d - 3)).result,
            BackupResult::Made);

    std::vector<std::string> expected = others;
    for (int d = 1; d <= 14; ++d)
        expected.push_back(
            std::string("TolmUser-2024-02-") + (d < 10 ? "0" : "") + std::to_string(d) + ".db");
    // The other files and the copies mix when sorted, so the expected list is put in the same
    // order as folderNames gives.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderNames(backups()), expected);
    for (const std::string& name : others)
        EXPECT_EQ(readBytes(backups() + "/" + name), "keep me");
}

TEST_F(BackupTest, FailuresLeaveNoCopyAndTheLiveBookAlone)
{
    // A file where the folder should be.
    writeBytes(backups(), "not a folder");
    // The folder cannot be made because a file has its name. The reason must name it, and the file
    // must stay as it is.
    const BackupOutcome blocked = backupDaily(m_store, day(2024, 2, 10));
    EXPECT_EQ(blocked.result, BackupResult::Failed);
    EXPECT_NE(blocked.reason.find("备份"), std::string::npos) << blocked.reason;
    EXPECT_EQ(readBytes(backups()), "not a folder");

    // The file still blocks the folder here, yet the reason has to be the store that was not
    // opened.
    FileBook closed;
    const BackupOutcome notOpen = backupDaily(closed, day(2024, 2, 10));
    EXPECT_EQ(notOpen.result, BackupResult::Failed);
    EXPECT_NE(notOpen.reason.find("无法使用（尚未打开）"), std::string::npos) << notOpen.reason;
}

// A book that could not be opened is never copied: its copy would stand for the day and, day
// after day, push the good copies out of the fourteen kept.
TEST(BackupFaultTest, ABookThatCannotBeOpenedIsNeverCopied)
{
    // Each case makes a book that open must refuse, in a different way: no database at all, one
    // cut short, a table without its columns, and one held by another program.
    const struct {
        const char* name;
        std::function<void(const std::string& book)> make;
    } cases[] = {
        {"NotADatabase", [](const std::string& book) { writeBytes(book, std::string(8192, '\x5A')); }},
        {"CutShort",
            [](const std::string& book) {
                {
                    // The inner block closes the connection, so all rows are in the file before
                    // its bytes are read and cut.
                    ForeignClient other(book);
                    other.createBook();
                    for (int i = 0; i < 40; ++i)
                        other.insertCustomer("c" + integerToText(i), {{1, Text(300, '1')}});
                }
                const std::string bytes = readBytes(book);
                // Forty rows of 300 characters make the file far longer than the 1000 bytes taken
                // off, so its start still looks like a database and only the end is missing.
                writeBytes(book, bytes.substr(0, bytes.size() - 1000));
            }},
        {"ColumnsMissing",
            [](const std::string& book) {
                // A sound database with the right table name, but only one of its columns.
                ForeignClient(book).execute("CREATE TABLE Vokuser (yonghu TEXT)");
            }},
        {"LockedByAnotherProgram", [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string book = folder.file("TolmUser.db");
        c.make(book);
        // Yesterday's copy, and the folder it stands in, are all there is to keep.
        std::filesystem::create_directory(test::fsPath(folder.file("备份")));
        const std::string yesterday = pathInDirectory(folder.file("备份"), "TolmUser-2024-02-09.db");
        {
            ForeignClient copy(yesterday);
            copy.createBook();
            copy.insertCustomer(gbk("张三"), {{18, "100"}});
        }
        // Declared out here so that the connection, and with it the lock, lasts until the end of
        // the case. One made inside the case's function would be closed on return.
        std::unique_ptr<ForeignClient> other;
        if (std::string(c.name) == "LockedByAnotherProgram") {
            other = std::make_unique<ForeignClient>(book);
            other->createBook();
            other->execute("BEGIN EXCLUSIVE");
        }
        // Taken after the book is set up and locked, so any later difference comes from the open
        // or the backup.
        const std::string bookBytes = readBytes(book);
        const std::string copyBytes = readBytes(yesterday);

        FileBook store(50);
        EXPECT_FALSE(store.open(folder.path()));
        // The backup is asked for although the open failed. The store has to remember that and
        // refuse, with a reason saying the book cannot be used.
        const BackupOutcome outcome = backupDaily(store, day(2024, 2, 10));
        EXPECT_EQ(outcome.result, BackupResult::Failed);
        EXPECT_NE(outcome.reason.find("无法使用"), std::string::npos) << outcome.reason;
        // Yesterday's copy is still the only one: nothing was made for the 10th, not even an
        // unfinished file.
        EXPECT_EQ(folderNames(folder.file("备份")), std::vector<std::string>{"TolmUser-2024-02-09.db"});
        EXPECT_EQ(readBytes(yesterday), copyBytes);
        EXPECT_EQ(readBytes(book), bookBytes);
    }
}

} // namespace
} // namespace lorvane
