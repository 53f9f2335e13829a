/*
 * Carries out the file operations through POSIX calls and, where a caller wants the reason, turns
 * errno into a FileFault. Reading a regular file checks what stands at the path, then drains the
 * descriptor through the loop it shares with the plain read. Replacing follows links, fills a
 * temporary file beside the target, flushes it, renames it over the target and then flushes the
 * folder, in that order. FileHandle owns the descriptors, so an early return closes them. errno
 * links the steps and must be read before another call can change it.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane {

namespace {

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            // A signal came before any byte was written; the same data is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take part of the data: if 4 of 10 bytes went out, the next round offers the
        // last 6.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is only durable once the directory entry itself has reached the disk.
void syncDirectory(const std::string& dir)
{
    // Best effort: the new content already stands under its name, so a folder that cannot be
    // opened does not change the result.
    FileHandle handle(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.isOpen())
        ::fsync(handle.fd());
}

// `missing` is what ENOENT means to the caller: for a read, that nothing is there; for a new file,
// that its folder is not.
FileStatus failure(int error, FileFault missing = FileFault::Missing)
{
    switch (error) {
    case ENOENT:
        return {missing, {}};
    // Something used as a folder in the path is none, such as a file in its middle.
    case ENOTDIR:
        return {FileFault::NoFolder, {}};
    case EISDIR:
        return {FileFault::Directory, {}};
    case EACCES:
    case EPERM:
        return {FileFault::AccessDenied, {}};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {FileFault::DiskFull, {}};
    case EROFS:
        return {FileFault::ReadOnlyDisk, {}};
    // open gives ENXIO for a socket, and for a device file with no device behind it.
    case ENXIO:
    case ENODEV:
        return {FileFault::NotAFile, {}};
    default:
        return {FileFault::Other, std::strerror(error)};
    }
}

// For modes that have already failed S_ISREG; a regular file's mode would come out as NotAFile
// too.
FileStatus notRegular(mode_t mode)
{
    return {S_ISDIR(mode) ? FileFault::Directory : FileFault::NotAFile, {}};
}

// Lets replaceFileContent work beside the real file, so that its rename leaves the link standing.
// When the link cannot be resolved, the path comes back unchanged.
std::string resolveTarget(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const auto target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

} // namespace

bool FileHandle::close()
{
    if (m_fd < 0)
        return true;
    // The member is cleared before the system call, so the destructor cannot close the same number
    // again after it may have gone to another file.
    const int fd = release();
    return ::close(fd) == 0;
}

FileState fileState(const std::string& path)
{
    struct stat info { };
    // stat follows links, so a link whose target is gone counts as Missing.
    if (::stat(path.c_str(), &info) == 0)
        return FileState::Exists;
    return errno == ENOENT ? FileState::Missing : FileState::Unknown;
}

FileKind fileKind(const std::string& path)
{
    struct stat info { };
    // ENOTDIR also means nothing is there: if "a" is a file, "a/b" cannot exist.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unknown;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(info.st_mode))
        return FileKind::Pipe;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FileKind::Device;
    return FileKind::Other;
}

std::optional<std::string> readAllFrom(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // Zero bytes is the end of the input; an empty file gives an empty string, not nullopt.
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> readFileBytes(const std::string& path)
{
    const FileHandle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!handle.isOpen())
        return std::nullopt;
    return readAllFrom(handle.fd());
}

FileContent readRegularFile(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return {std::nullopt, failure(errno)};
    if (!S_ISREG(info.st_mode))
        return {std::nullopt, notRegular(info.st_mode)};
    // Should a pipe take the file's place after the look above, opening it must still not wait
    // for a writer; the second look, at what was opened, then refuses it.
    const FileHandle handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!handle.isOpen())
        return {std::nullopt, failure(errno)};
    if (::fstat(handle.fd(), &info) != 0)
        return {std::nullopt, failure(errno)};
    if (!S_ISREG(info.st_mode))
        return {std::nullopt, notRegular(info.st_mode)};
    std::optional<std::string> bytes = readAllFrom(handle.fd());
    if (!bytes)
        return {std::nullopt, failure(errno)};
    return {std::move(bytes), {}};
}

FileStatus replaceFileContent(const std::string& path, std::string_view content)
{
    const std::string target = resolveTarget(path);
    const std::string parent = std::filesystem::path(target).parent_path().string();
    const std::string dir = parent.empty() ? std::string(".") : parent;

    // A rename would put a file in place of a pipe or a device, and the next reader of the name
    // would get our bytes instead of whatever the name was made for.
    struct stat info { };
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A missing target is fine, as the file is then created. Any other error stops here, before a
    // temporary file exists.
    if (!exists && errno != ENOENT)
        return failure(errno);
    if (exists && !S_ISREG(info.st_mode))
        return notRegular(info.st_mode);

    // mkstemp fills in the six X in place and creates the file, so tempPath then holds its real
    // name. Standing beside the target keeps the rename within one folder, where it swaps the
    // files in one step.
    std::string tempPath = target + ".XXXXXX";
    FileHandle temp(::mkstemp(tempPath.data()));
    if (!temp.isOpen())
        return failure(errno, FileFault::NoFolder);

    // The first error is the one worth naming; the clean-up after it may set another.
    int error = 0;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type. mkstemp
    // creates with 0600, so a new file needs its 0644 set here.
    const mode_t mode = exists ? (info.st_mode & 07777) : 0644;
    // The chain stops at the first failure, so errno still belongs to that call. Without the fsync
    // before the rename, a crash could leave the name on content that never reached the disk.
    if (::fchmod(temp.fd(), mode) != 0 || !writeAll(temp.fd(), content) || ::fsync(temp.fd()) != 0)
        error = errno;
    // The close runs even after an earlier error, but its own error counts only when there was
    // none.
    if (!temp.close() && error == 0)
        error = errno;
    if (error == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return failure(error, FileFault::NoFolder);
    }
    syncDirectory(dir);
    return {};
}

bool renameFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool renameFileNoReplace(const std::string& from, const std::string& to)
{
    // The check for a taken name and the rename are one step in the kernel, so no other program
    // can slip in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only a missing feature leads to the fallback; a taken name (EEXIST) ends here.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    // If the old name cannot go, the new one is taken back, so that a refused rename does not
    // leave the file under both.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool makeDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat info { };
    // EEXIST also comes when a file holds the name, so stat has to confirm a folder. errno is
    // tested first, before stat can change it.
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    bool failed = false;
    for (;;) {
        // readdir tells the end from an error only through errno.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // A list that broke off is dropped rather than passed on as complete.
    if (failed)
        return std::nullopt;
    return names;
}

bool makeExecutable(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    const mode_t mode = info.st_mode & 07777;
    // Shifting the read bits right by two puts them on the run bits: 0640 & 0444 is 0440, shifted
    // 0110, so the mode becomes 0750.
    return ::chmod(path.c_str(), mode | ((mode & 0444) >> 2)) == 0;
}

std::optional<std::uint64_t> fileSize(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::string pathInDirectory(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    // "/tmp" and "a" give "/tmp/a", "/" and "a" give "/a", and an empty folder leaves the bare
    // name.
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::size_t lastPathSeparator(std::string_view path)
{
    return path.rfind('/');
}

bool isAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace lorvane
