/*
 * Checks the file, path and process calls of the platform layer against real files in temporary
 * folders. On POSIX a table of things that can stand at a path drives two parameterised tests, one
 * for reading and one for replacing: each builds the object, takes a picture of the folder, makes
 * the call and compares the outcome with the table. Where a replacement must fail, the folder is
 * compared as well as the returned fault, so a refusal that still changed something does not pass.
 * The process test copies a small program, starts it, and learns of its work only through the file
 * it leaves behind.
 */
#include "platform/files.h"
#include "platform/file_faults.h"
#include "platform/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

namespace lorvane {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

TEST(FilesTest, renameWithoutReplaceKeepsWhatHoldsTheName)
{
    const TempFolder folder;
    writeBytes(folder.file("a"), "first");
    writeBytes(folder.file("b"), "second");
    // A plain POSIX rename would succeed here and silently drop "second", so the result and both
    // contents are checked.
    EXPECT_FALSE(renameFileNoReplace(folder.file("a"), folder.file("b")));
    EXPECT_EQ(readBytes(folder.file("a")), "first");
    EXPECT_EQ(readBytes(folder.file("b")), "second");

    EXPECT_TRUE(renameFileNoReplace(folder.file("a"), folder.file("c")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a")));
    EXPECT_EQ(readBytes(folder.file("c")), "first");
    // The name "d" is free, so this failure can only come from the missing source.
    EXPECT_FALSE(renameFileNoReplace(folder.file("missing"), folder.file("d")));
}

TEST(FilesTest, whoeverMayReadTheProgramMayStartIt)
{
    const TempFolder folder;
    const std::string path = folder.file("program");
    // Runs once with the mode the file is created with and once with narrowed read rights: the
    // right to start has to follow the right to read, not one fixed mode.
    for (const bool marked : {false, true}) {
        writeBytes(path, "program");
        if (marked)
            test::markFile(path); // readable by owner and group only
        EXPECT_TRUE(makeExecutable(path));
        EXPECT_TRUE(test::startableByItsReaders(path));
        EXPECT_EQ(readBytes(path), "program");
    }
    EXPECT_FALSE(makeExecutable(folder.file("missing")));
}

TEST(FilesTest, sizeAndJoin)
{
    const TempFolder folder;
    writeBytes(folder.file("f"), std::string(1234, 'x'));
    EXPECT_EQ(fileSize(folder.file("f")), 1234u);
    EXPECT_FALSE(fileSize(folder.file("missing")));
    // A folder gives no size, just as a missing file does, so an absent size does not tell the two
    // apart; fileKind does.
    EXPECT_FALSE(fileSize(folder.path()));
    // Joined with the system's separator, never doubled, and found where it was joined.
    EXPECT_EQ(pathInDirectory(folder.path(), "f"), folder.path() + PathSeparator + "f");
    EXPECT_EQ(pathInDirectory(folder.path() + PathSeparator, "f"), folder.path() + PathSeparator + "f");
    // An empty directory adds no separator: "/f" would name a file in the root instead of one
    // relative to the current directory.
    EXPECT_EQ(pathInDirectory("", "f"), "f");
    EXPECT_EQ(fileSize(pathInDirectory(folder.path(), "f")), 1234u);
}

TEST(FilesTest, kindOfWhatStandsAtAPath)
{
    const TempFolder folder;
    writeBytes(folder.file("文件"), "x");
    writeBytes(folder.file("empty"), "");
    ASSERT_TRUE(makeDirectory(folder.file("目录")));
#ifndef _WIN32
    // If finding the kind needed a blocking open of the pipe for reading, this test would hang,
    // because no writer ever comes.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
#endif
    const struct {
        std::string path;
        FileKind kind;
    } cases[] = {
        {folder.file("文件"), FileKind::Regular},
        {folder.file("empty"), FileKind::Regular},
        {folder.file("目录"), FileKind::Folder},
        {folder.path(), FileKind::Folder},
#ifndef _WIN32
        {folder.file("pipe"), FileKind::Pipe},
        {"/dev/null", FileKind::Device},
#endif
        {folder.file("missing"), FileKind::Missing},
        {pathInDirectory(folder.file("missing"), "x"), FileKind::Missing},
        // A file where a folder of the path should be hides nothing behind it.
        {pathInDirectory(folder.file("文件"), "x"), FileKind::Missing},
    };
    // The path is added to the failure message because the loop shares one line of code among all
    // cases.
    for (const auto& c : cases)
        EXPECT_EQ(fileKind(c.path), c.kind) << c.path;
}

TEST(FilesTest, pathsInChineseFoldersAreUtf8Everywhere)
{
    const TempFolder folder;
    // The name holds a space as well as Chinese characters, and the directory is itself part of
    // each path below, so every call has to convert more than the last component.
    const std::string dir = pathInDirectory(folder.path(), "程序 目录");
    ASSERT_TRUE(makeDirectory(dir));
    const std::string file = pathInDirectory(dir, "设置.ini");
    // Nothing stands at the path yet, so the replacement has to create the file.
    ASSERT_TRUE(replaceFileContent(file, "[a]\r\nk=1\r\n"));
    EXPECT_EQ(readFileBytes(file), "[a]\r\nk=1\r\n");
    EXPECT_EQ(fileState(file), FileState::Exists);
    // The listing gives bare names, not paths; a caller has to join them with the directory again.
    EXPECT_EQ(listDirectory(dir), std::vector<std::string>{"设置.ini"});
    ASSERT_TRUE(renameFileNoReplace(file, pathInDirectory(dir, "备份.ini")));
    EXPECT_EQ(readBytes(pathInDirectory(dir, "备份.ini")), "[a]\r\nk=1\r\n");
    EXPECT_TRUE(removeFile(pathInDirectory(dir, "备份.ini")));
    EXPECT_EQ(fileState(pathInDirectory(dir, "备份.ini")), FileState::Missing);
    // Nothing went astray under a name read in another code page.
    EXPECT_EQ(folder.entryCount(), 1);
}

TEST(FilesTest, replaceOverAnExistingFileWritesTheBytesAsTheyAre)
{
    const TempFolder folder;
    const std::string path = folder.file("f.ini");
    writeBytes(path, "old content that is longer");
    // Bytes that a text-mode or string-based write would spoil: mixed line ends, 0x1A, which
    // Windows text mode reads as the end of a file, a zero byte, and a long run of 0xB0, which is
    // not valid UTF-8. The literal is split after \x1A because the following d would otherwise be
    // read as another hex digit. The explicit length of 9 carries the string through the zero
    // byte, where a conversion from the bare literal would stop.
    const std::string bytes = std::string("a\r\nb\nc\x1A" "d\0e", 9) + std::string(100000, '\xB0');
    // The first round replaces different, shorter content; the second replaces a file that the
    // call itself wrote.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(replaceFileContent(path, bytes));
        EXPECT_EQ(readFileBytes(path), bytes);
    }
    // One entry means that no helper file from either round was left beside the target.
    EXPECT_EQ(folder.entryCount(), 1);
}

#ifndef _WIN32

// What stands at the path, made in the folder; the path is "target" inside it.
struct StandingCase {
    // Also the suffix of the generated test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
    // in as arguments. False means the object could not be made, and the test then stops before
    // checking anything.
    bool (*make)(const TempFolder& folder, const std::string& path);
    // Expected from reading and from replacing alike, with one exception: for Missing the read
    // fails but the replacement succeeds, since it may create the file.
    FileFault fault;
    std::string bytes; // what a read gives, when it gives anything
};

// GoogleTest finds this function by its name and the argument's namespace. It shows the case's
// name in messages where the raw bytes of the struct would otherwise be printed.
void PrintTo(const StandingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Links are judged by what they lead to: one to a regular file reads as that file, one to a folder
// gives Directory, and one to a device gives NotAFile.
const StandingCase standingCases[] = {
    {"RegularFile",
        [](const TempFolder&, const std::string& path) {
            writeBytes(path, "[a]\r\nk=1\r\n");
            return true;
        },
        FileFault::None, "[a]\r\nk=1\r\n"},
    {"EmptyFile",
        [](const TempFolder&, const std::string& path) {
            writeBytes(path, "");
            return true;
        },
        FileFault::None, ""},
    {"LinkToRegularFile",
        [](const TempFolder& folder, const std::string& path) {
            // The link's target lies in the same temporary folder, so the folder picture covers it
            // too.
            writeBytes(folder.file("real"), "linked");
            return test::makeLink(folder.file("real"), path);
        },
        FileFault::None, "linked"},
    {"Nothing", [](const TempFolder&, const std::string&) { return true; }, FileFault::Missing, {}},
    {"Folder",
        [](const TempFolder&, const std::string& path) {
            if (!makeDirectory(path))
                return false;
            // Gives the folder something to lose: an attempt to clear it away for the new file
            // would show in the picture.
            writeBytes(path + "/inside", "kept");
            return true;
        },
        FileFault::Directory, {}},
    {"Pipe", [](const TempFolder&, const std::string& path) { return test::makeFifo(path); },
        FileFault::NotAFile, {}},
    {"Socket", [](const TempFolder&, const std::string& path) { return test::makeSocket(path); },
        FileFault::NotAFile, {}},
    // A device that never ends: reading it would fill the memory.
    {"LinkToEndlessDevice",
        [](const TempFolder&, const std::string& path) { return test::makeLink("/dev/zero", path); },
        FileFault::NotAFile, {}},
    {"LinkToFolder",
        [](const TempFolder& folder, const std::string& path) {
            return makeDirectory(folder.file("real")) && test::makeLink(folder.file("real"), path);
        },
        FileFault::Directory, {}},
};

class StandingTest : public testing::TestWithParam<StandingCase> { };

// Never opened unless it is a regular file: a pipe without a writer would keep the read waiting.
TEST_P(StandingTest, onlyARegularFileIsRead)
{
    const StandingCase& c = GetParam();
    const TempFolder folder;
    const std::string path = folder.file("target");
    ASSERT_TRUE(c.make(folder, path));
    // Taken after the object is made and before the call, so any difference later is the call's
    // doing.
    const auto before = test::folderPicture(folder.path());

    const FileContent read = readRegularFile(path);

    EXPECT_EQ(read.status.fault, c.fault);
    EXPECT_EQ(read.status.ok(), c.fault == FileFault::None);
    if (c.fault == FileFault::None) {
        // For EmptyFile the bytes must be present but empty; an absent value would not equal the
        // empty string.
        EXPECT_EQ(read.bytes, c.bytes);
    } else {
        EXPECT_FALSE(read.bytes);
    }
    EXPECT_EQ(test::folderPicture(folder.path()), before);
}

// A replacement puts a regular file in place of a regular file or of nothing, and nothing else.
TEST_P(StandingTest, onlyARegularFileIsReplaced)
{
    const StandingCase& c = GetParam();
    const TempFolder folder;
    const std::string path = folder.file("target");
    ASSERT_TRUE(c.make(folder, path));
    const auto before = test::folderPicture(folder.path());

    const FileStatus replaced = replaceFileContent(path, "new");

    // The picture is not compared on this branch, since a successful replacement is meant to
    // change it. Reading the path back shows that a regular file, or a link to one, now answers
    // there with the new bytes.
    if (c.fault == FileFault::None || c.fault == FileFault::Missing) {
        EXPECT_TRUE(replaced);
        EXPECT_EQ(readRegularFile(path).bytes, "new");
        return;
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(replaced.fault, c.fault);
    EXPECT_EQ(test::folderPicture(folder.path()), before);
}

// Each row becomes one test per TEST_P body, with the row's name at the end, such as
// Files/StandingTest.onlyARegularFileIsRead/Pipe.
INSTANTIATE_TEST_SUITE_P(Files, StandingTest, testing::ValuesIn(standingCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesTest, aLinkToADeviceIsNeitherReadNorReplaced)
{
    const TempFolder folder;
    const std::string path = folder.file("Voktolm.ini");
    // Writes to this device fail for lack of space, so getting NotAFile rather than DiskFull shows
    // that the kind of file is settled before anything is written.
    ASSERT_TRUE(test::makeLink("/dev/full", path));
    const auto before = test::folderPicture(folder.path());

    EXPECT_EQ(readRegularFile(path).status.fault, FileFault::NotAFile);
    EXPECT_EQ(replaceFileContent(path, "[a]\r\nk=1\r\n").fault, FileFault::NotAFile);
    EXPECT_EQ(test::folderPicture(folder.path()), before);
}

// The two calls differ on a missing folder: for a read it is just a missing file, for a write it
// is a fault of the folder. A file in the folder's place is NoFolder for both, although fileKind
// calls the same sort of path Missing.
TEST(FilesTest, aFaultInTheFolderIsNamed)
{
    const TempFolder folder;
    writeBytes(folder.file("plain"), "kept");
    const auto before = test::folderPicture(folder.path());

    // A file where a folder of the path should be.
    EXPECT_EQ(readRegularFile(folder.file("plain") + "/f.ini").status.fault, FileFault::NoFolder);
    EXPECT_EQ(replaceFileContent(folder.file("plain") + "/f.ini", "x").fault, FileFault::NoFolder);
    // A folder that is not there: nothing to read, and nowhere to write.
    EXPECT_EQ(readRegularFile(folder.file("missing") + "/f.ini").status.fault, FileFault::Missing);
    EXPECT_EQ(replaceFileContent(folder.file("missing") + "/f.ini", "x").fault, FileFault::NoFolder);
    EXPECT_EQ(test::folderPicture(folder.path()), before);
}

// The write that fills the disk fails part-way; the old file stays whole and the part written is
// taken away again.
TEST(FilesTest, aFullDiskLeavesTheOldFile)
{
    const TempFolder folder;
    const std::string path = folder.file("f.ini");
    writeBytes(path, "old content");
    const auto before = test::folderPicture(folder.path());
    {
        // The default room of 8 bytes is far below the 4096 written, so both calls fail after a
        // part at most. The inner scope lifts the limit before the folder is examined.
        const test::FullDisk full;
        const FileStatus replaced = replaceFileContent(path, std::string(4096, 'x'));
        EXPECT_FALSE(replaced);
        EXPECT_EQ(replaced.fault, FileFault::DiskFull);
        // With no old file to keep, the failed write must leave nothing under the new name; the
        // picture below would show it.
        const FileStatus created = replaceFileContent(folder.file("new.ini"), std::string(4096, 'x'));
        EXPECT_EQ(created.fault, FileFault::DiskFull);
    }
    EXPECT_EQ(test::folderPicture(folder.path()), before);
    // The same call succeeds once the limit is gone, so the failure came from the lack of room and
    // left nothing that blocks a retry.
    EXPECT_TRUE(replaceFileContent(path, std::string(4096, 'x')));
}

#endif

TEST(FilesTest, absolutePathsAndSeparators)
{
    EXPECT_TRUE(isAbsolutePath("/opt/lorvane"));
    EXPECT_FALSE(isAbsolutePath("TolmUser.db"));
    EXPECT_FALSE(isAbsolutePath("file:book/TolmUser.db"));
    EXPECT_FALSE(isAbsolutePath(""));
    EXPECT_EQ(lastPathSeparator("dir/TolmUser.db"), 3u);
    EXPECT_EQ(lastPathSeparator("TolmUser.db"), std::string::npos);
    // The TempFolder lives only until the end of this statement; the checks below use its path as
    // text and open nothing there.
    const std::string folder = test::TempFolder().path();
    EXPECT_TRUE(isAbsolutePath(folder));
    // The separator directly follows the folder's text, so its index equals the folder's length.
    EXPECT_EQ(lastPathSeparator(pathInDirectory(folder, "x")), folder.size());
}

TEST(ProcessTest, startsAProgramInItsDirectoryWithoutWaiting)
{
    const TempFolder folder;
    // Spaces in the program's name would break a start that passes an unquoted command line.
    const std::string program = folder.file(std::string("Lorvane build 20991231").append(ExecutableSuffix));
    writeBytes(program, readBytes(test::programPath(LORVANE_MARKER_PROGRAM)));
    ASSERT_TRUE(makeExecutable(program));
    SystemProcessStarter starter;
    ASSERT_TRUE(starter.startDetached(program, folder.path()));
    // The start does not wait for the program, so its marker is polled for up to 1000 times 10 ms,
    // about ten seconds. Comparing the whole text keeps a half-written marker from ending the
    // loop. The marker is looked for in the folder given as the working directory.
    for (int i = 0; i < 1000 && readBytes(folder.file("marker")) != "started\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readBytes(folder.file("marker")), "started\n");

    EXPECT_FALSE(starter.startDetached(folder.file("missing"), folder.path()));
    const std::string text = folder.file(std::string("not-executable").append(ExecutableSuffix));
    // The file exists but holds plain text and is never passed to makeExecutable, so a start has
    // to be refused for its content or mode, not for a missing name.
    writeBytes(text, "not a program\n");
    EXPECT_FALSE(starter.startDetached(text, folder.path()));
}

} // namespace
} // namespace lorvane
