/*
 * Runs child programs and reads or changes file modes for the tests through POSIX calls.
 * runProgram gives the child files in the scratch folder as its streams, not pipes, so a child
 * with much output cannot block while the parent waits for it. makeReadOnly works through mode
 * bits, which root bypasses, so in a root process it restrains writing only after dropRootRights.
 */
#include "support/system.h"

#include "support/temp_folder.h"

#include <algorithm>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

extern char** environ;

namespace lorvane::test {

std::string programPath(const std::string& program)
{
    return program;
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
    const std::string& stdinBytes, const std::string& scratchDir, const std::string& workingDir,
    StandardOutput output)
{
    const std::string in = scratchDir + "/stdin";
    const std::string out = scratchDir + "/stdout";
    const std::string err = scratchDir + "/stderr";
    writeBytes(in, stdinBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    switch (output) {
    case StandardOutput::Collected:
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case StandardOutput::Full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case StandardOutput::Closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    }
    // File actions run in the order they were added: the streams are opened before the change of
    // folder below, so a relative scratchDir still means the parent's current folder.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    int status = 0;
    // A child that could not be started or was ended by a signal leaves exitCode at -1.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (output == StandardOutput::Collected)
        run.out = readBytes(out);
    run.err = readBytes(err);
    return run;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    for (std::size_t pos = 0; pos < line.size();) {
        // Without a further space, find gives npos, and min cuts it to the line's end. Two spaces
        // in a row yield an empty word between them, while a single trailing space adds none.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        result.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return result;
}

std::optional<std::string> systemCodePage936ToUtf8(std::string_view)
{
    return std::nullopt;
}

std::optional<std::string> systemUtf8ToCodePage936(std::string_view)
{
    return std::nullopt;
}

FileStamp FileStamp::of(const std::string& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    return {static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void markFile(const std::string& path)
{
    ::chmod(path.c_str(), 0640);
}

bool isMarked(const std::string& path)
{
    struct stat info { };
    // The mask drops the file type but keeps the set-id and sticky bits, so these must be clear
    // too.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 07777) == 0640;
}

bool startableByItsReaders(const std::string& path)
{
    struct stat info { };
    // Shifting right by two turns each read bit into the run bit of the same class. For 0750, 0440
    // becomes 0110 and equals the run bits; 0744 fails, since 0111 is expected and only 0100 is
    // set. The owner's bit is tested separately because mode 0000 would pass the comparison.
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0111) == (info.st_mode & 0444) >> 2
        && (info.st_mode & 0100) != 0;
}

// The folder loses its write bits too, since replacing a file by rename needs write permission on
// the folder, not on the file.
void makeReadOnly(const std::string& file, const std::string& folder)
{
    ::chmod(file.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
}

void makeWritable(const std::string& file, const std::string& folder)
{
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
}

bool dropRootRights()
{
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
}

} // namespace lorvane::test
