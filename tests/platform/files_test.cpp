#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace lorvane {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

mode_t modeOf(const std::string& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(FilesTest, renameWithoutReplaceKeepsWhatHoldsTheName)
{
    const TempFolder folder;
    writeBytes(folder.file("a"), "first");
    writeBytes(folder.file("b"), "second");
    EXPECT_FALSE(renameFileNoReplace(folder.file("a"), folder.file("b")));
    EXPECT_EQ(readBytes(folder.file("a")), "first");
    EXPECT_EQ(readBytes(folder.file("b")), "second");

    EXPECT_TRUE(renameFileNoReplace(folder.file("a"), folder.file("c")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a")));
    EXPECT_EQ(readBytes(folder.file("c")), "first");
    EXPECT_FALSE(renameFileNoReplace(folder.file("missing"), folder.file("d")));
}

TEST(FilesTest, runBitsFollowReadBits)
{
    const TempFolder folder;
    const std::string path = folder.file("program");
    writeBytes(path, "#!/bin/sh\n");
    for (const auto& [before, after] : {std::pair<mode_t, mode_t>{0644, 0755}, {0600, 0700}, {0640, 0750}}) {
        ::chmod(path.c_str(), before);
        EXPECT_TRUE(makeExecutable(path));
        EXPECT_EQ(modeOf(path), after) << std::oct << before;
    }
    EXPECT_FALSE(makeExecutable(folder.file("missing")));
}

TEST(FilesTest, sizeAndJoin)
{
    const TempFolder folder;
    writeBytes(folder.file("f"), std::string(1234, 'x'));
    EXPECT_EQ(fileSize(folder.file("f")), 1234u);
    EXPECT_FALSE(fileSize(folder.file("missing")));
    EXPECT_FALSE(fileSize(folder.path()));
    EXPECT_EQ(pathInDirectory("/opt/lorvane", "Voktolm"), "/opt/lorvane/Voktolm");
    EXPECT_EQ(pathInDirectory("/opt/lorvane/", "Voktolm"), "/opt/lorvane/Voktolm");
}

TEST(ProcessTest, startsAProgramInItsDirectoryWithoutWaiting)
{
    const TempFolder folder;
    const std::string program = folder.file("Lorvane build 20991231");
    writeBytes(program, "#!/bin/sh\necho started > \"$PWD/marker\"\n");
    ASSERT_TRUE(makeExecutable(program));
    SystemProcessStarter starter;
    ASSERT_TRUE(starter.startDetached(program, folder.path()));
    for (int i = 0; i < 500 && readBytes(folder.file("marker")) != "started\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readBytes(folder.file("marker")), "started\n");

    EXPECT_FALSE(starter.startDetached(folder.file("missing"), folder.path()));
    writeBytes(folder.file("not-executable"), "#!/bin/sh\n");
    EXPECT_FALSE(starter.startDetached(folder.file("not-executable"), folder.path()));
}

} // namespace
} // namespace lorvane
