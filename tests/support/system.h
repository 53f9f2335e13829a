#pragma once

// What the tests ask of the operating system beyond the program's own file operations: starting
// a program and collecting its output, a file's identity, and the file properties the program
// promises to keep. One form per system (system_posix.cpp, system_win.cpp), each keeping the
// same promise, so that a test means the same on both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The path of one of the build's programs (LORVANE_CLI_PATH, LORVANE_MARKER_PROGRAM): a relative
// name is found beside the test executable.
std::string programPath(const std::string& program);

// Where a run's standard output goes: collected into ToolRun::out; to a device that refuses every
// write for want of space (/dev/full; on Windows a pipe whose reading end is closed); or nowhere,
// the stream closed before the program starts. Only a collected output is read back.
enum class StandardOutput { Collected, Full, Closed };

// Runs `program` with `args` (UTF-8, passed without any shell), `stdinBytes` on its standard input,
// in `workingDir` (empty: the current folder) and waits for it. Standard output and error are
// collected through files in `scratchDir`. The program is found as programPath finds it.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
    const std::string& stdinBytes, const std::string& scratchDir, const std::string& workingDir = {},
    StandardOutput output = StandardOutput::Collected);

// The words of a command line that quotes nothing: the arguments between single spaces.
std::vector<std::string> words(const std::string& line);

// The system's own conversions of code page 936, where the system has Windows' table: on Windows,
// in UTF-8, with "?" for a character without a code. Nothing on other systems.
std::optional<std::string> systemCodePage936ToUtf8(std::string_view bytes);
std::optional<std::string> systemUtf8ToCodePage936(std::string_view utf8);

// Identity and modification time: a file replaced by a rename is a new file, so an equal stamp
// means the file was not rewritten.
struct FileStamp {
    std::uint64_t identity = 0;
    std::int64_t modified = 0;

    static FileStamp of(const std::string& path);
    bool operator==(const FileStamp& other) const = default;
};

// A property a careless rewrite loses and a careful replacement keeps: here the mode 0640, on
// Windows the hidden attribute.
void markFile(const std::string& path);
bool isMarked(const std::string& path);

// Whether whoever may read the file may start it: the run bits follow the read bits, the owner's
// among them. On Windows any file may be started by its name.
bool startableByItsReaders(const std::string& path);

// Takes away, and gives back, the right to change the file and the folder that holds it (on
// Windows: the file's read-only attribute, and a handle that denies others the right to write).
void makeReadOnly(const std::string& file, const std::string& folder);
void makeWritable(const std::string& file, const std::string& folder);

// In a child process: gives up root's right to write anywhere, for good. False when that failed.
bool dropRootRights();

} // namespace lorvane::test
