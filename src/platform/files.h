#pragma once

// The program's file operations, in one place so that another system's calls go here and
// nowhere else. Paths are UTF-8 on every system; on Windows they become UTF-16 only at the
// system's calls, so a folder named in Chinese works whatever the code page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane {

// An open file descriptor (of the C runtime on Windows), closed when the owner goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle() { close(); }
    FileHandle(FileHandle&& other) noexcept
        : m_fd(other.release())
    {
    }
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            close();
            m_fd = other.release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now; the one part that differs between systems and reports whether the close succeeded (a write may fail only here).
    bool close();

private:
    int m_fd = -1;
};

enum class FileState { Missing, Exists, Unknown };

// Whether something exists at the path; Unknown when the system could not tell (no right to look).
FileState fileState(const std::string& path);

enum class FileKind { Missing, Regular, Folder, Pipe, Device, Other, Unknown };

// What stands at the path: a regular file (a link counts as what it leads to), nothing, or
// something else that holds no file's content (a folder, a named pipe, a device, or another kind
// such as a socket: Other); Unknown when the system could not tell.
FileKind fileKind(const std::string& path);

// What stopped a file operation, in kinds a message can name in the user's words.
enum class FileFault {
    None,
    Missing, // nothing stands at the path
    Directory, // a folder stands where the file should
    NotAFile, // a pipe, a device or a socket stands where the file should
    NoFolder, // the folder meant to hold the file is missing, or is itself a file
    AccessDenied,
    DiskFull, // no room left on the disk, or more than the system lets one file hold
    ReadOnlyDisk,
    Other, // `systemText` says what
};

// How a file operation ended: done, or the fault that stopped it.
struct FileStatus {
    FileFault fault = FileFault::None;
    std::string systemText; // the system's own words (UTF-8) for a fault of kind Other

    bool ok() const { return fault == FileFault::None; }
    explicit operator bool() const { return ok(); }
};

struct FileContent {
    std::optional<std::string> bytes;
    FileStatus status; // why there are no bytes; FileFault::Missing when nothing is there
};

// The whole file, or nothing when it cannot be read. Reads whatever the path names, a pipe or a
// device included, so it is for paths the user gave on purpose.
std::optional<std::string> readFileBytes(const std::string& path);

// The whole of a regular file, following links. Anything else at the path (a folder, a pipe, a
// device, a socket) is refused without being opened: opening a pipe waits for a writer that may
// never come, and a device such as /dev/zero never ends.
FileContent readRegularFile(const std::string& path);

// Everything an open descriptor still has to give (standard input, a pipe), or nothing on a read
// error.
std::optional<std::string> readAllFrom(int fd);

// Replaces the file's content through a temporary file in the same directory, flushed to disk and
// renamed over the old one, so that the file is either the old one or the complete new one, never
// a truncated mix. A link stays a link: what it points to is replaced. The file keeps its mode
// (on Windows its hidden and system attributes; a read-only file is refused there). Only a regular
// file is replaced: a folder, a pipe or a device under the name is refused and left as it is. On
// any failure the file is as it was and no temporary file stays behind.
FileStatus replaceFileContent(const std::string& path, std::string_view content);

// Renames, replacing an existing target. False when the system refuses.
bool renameFile(const std::string& from, const std::string& to);

// Renames only when nothing exists under the new name, as the rename of the Windows system does;
// false when the name is taken or the system refuses. Used where replacing could destroy the one
// copy of something, like a running executable or its backup.
bool renameFileNoReplace(const std::string& from, const std::string& to);

// Deletes a file; true when it is gone afterwards (also when it was never there).
bool removeFile(const std::string& path);

// Creates a folder (not its parents); true when a folder is there afterwards.
bool makeDirectory(const std::string& path);

// The names of the entries in a folder, in no particular order; nothing when it cannot be read.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

// Gives the file the run bit wherever it has a read bit, so whoever may read it may start it. On
// Windows, where a file runs by its name, only checks that the file is there.
bool makeExecutable(const std::string& path);

// The file's size in bytes, or nothing when it cannot be examined.
std::optional<std::uint64_t> fileSize(const std::string& path);

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
#else
inline constexpr char PathSeparator = '/';
#endif

// A file name inside a directory, joined with this system's separator.
std::string pathInDirectory(const std::string& dir, std::string_view name);

// Where the last folder separator of the path stands ("/", on Windows also a backslash and the ":" of
// a drive), or npos when the path is a bare name.
std::size_t lastPathSeparator(std::string_view path);

// Whether the path names its file without the current folder: "/..." here, and on Windows a drive
// ("C:\...", "C:/...") or a root or network path (a leading slash or backslash).
bool isAbsolutePath(std::string_view path);

} // namespace lorvane
