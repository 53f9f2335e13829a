/*
 * Carries out the file operations through Win32 and C runtime calls, with paths turned into UTF-16
 * on the way in and names and messages into UTF-8 on the way out. Reading a regular file and
 * replacing one first look at the attributes and the handle's type, so that a folder, pipe or
 * device is refused. Replacing then fills a temporary file beside the resolved target, flushes and
 * closes it, copies some attributes and moves it over the target. GetLastError carries the reason
 * from step to step and must be read before the next system call can change it.
 */
#include "platform/files.h"

#include "platform/wide_text.h"

#include <algorithm>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace lorvane {

namespace {

using windows::utf8;
using windows::wide;

// The first code means the last name is absent, the second that a folder on the way to it is; the
// callers here treat both alike.
bool isMissingError(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Builds the text for FileFault::Other: the system's wording followed by the error number in
// brackets, so the number is there even when the system has no wording for it.
std::string systemMessage(DWORD error)
{
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text and store its address through the cast
    // pointer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone,
    // since no arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr)
        ::LocalFree(buffer);
    // System messages end in a full stop and a line break. Both go, so that "Access is denied."
    // with its CR LF and error 5 becomes "Access is denied (5)".
    while (!text.empty()
        && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return utf8(text) + " (" + std::to_string(error) + ")";
}

// `missing` is what a missing path means to the caller: for a read, that nothing is there; for a
// new file, that its folder is not.
FileStatus failure(DWORD error, FileFault missing = FileFault::Missing)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return {missing, {}};
    case ERROR_PATH_NOT_FOUND:
        // The caller's view decides: for readRegularFile a missing folder means the file is
        // missing, while replaceFileContent passes NoFolder and gets it back.
        return {missing == FileFault::Missing ? FileFault::Missing : FileFault::NoFolder, {}};
    case ERROR_DIRECTORY:
        return {FileFault::NoFolder, {}};
    case ERROR_ACCESS_DENIED:
        return {FileFault::AccessDenied, {}};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {FileFault::DiskFull, {}};
    case ERROR_WRITE_PROTECT:
        return {FileFault::ReadOnlyDisk, {}};
    default:
        return {FileFault::Other, systemMessage(error)};
    }
}

// A HANDLE of CreateFileW, closed when the owner goes.
class FileObject {
public:
    // Takes over the handle, a failed one included, so the result of CreateFileW can go straight
    // in and be checked with isOpen.
    explicit FileObject(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~FileObject()
    {
        if (isOpen())
            ::CloseHandle(m_handle);
    }
    // A copy would close the same HANDLE a second time.
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null, so a null test would miss
    // it.
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Only a file on disk has an end to read to and may be replaced: a device name (CON, NUL, COM1)
// or a pipe opens like a file but is none. Opened without the right to read or write, which
// neither waits nor disturbs the device; a path that cannot be opened so is left to the caller.
bool isDiskFile(const std::wstring& path)
{
    // All three share flags are given so that this short look does not block another program that
    // reads, writes or deletes the file meanwhile.
    const FileObject file(
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !file.isOpen() || ::GetFileType(file.get()) == FILE_TYPE_DISK;
}

// The file a link leads to, so that replacing the content does not replace the link itself.
std::wstring resolveTarget(const std::wstring& path)
{
    // An ordinary file needs no lookup, and a missing one has nothing to follow; both keep the
    // path as given.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the system opens what the link leads to, so the final
    // path asked for below is the target's. BACKUP_SEMANTICS is needed for a link that leads to a
    // folder.
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    std::wstring target(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
    // On success the length leaves out the closing null; when the buffer is too small it is the
    // size needed. With room for 260 and 300 needed, the buffer grows to 301 and the call is
    // repeated.
    if (length >= target.size()) {
        target.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()), 0);
    }
    ::CloseHandle(file);
    // Zero is a failure, and a path that grew between the two calls still does not fit; either way
    // the given path is returned.
    if (length == 0 || length >= target.size())
        return path;
    // Cuts off the unused nulls. Left in, they would stand between the name and the suffix
    // createTemporary appends, and c_str() would end before the suffix.
    target.resize(length);
    return target;
}

bool writeAll(HANDLE file, std::string_view data)
{
    while (!data.empty()) {
        // WriteFile takes a 32-bit count, so the content goes in pieces of at most 1 GiB: 2.5 GiB
        // needs at least three writes.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data.data(), chunk, &written, nullptr))
            return false;
        data.remove_prefix(written);
    }
    return true;
}

// A new file beside the target that nobody else can have opened: created only if the name is free.
HANDLE createTemporary(const std::wstring& target, std::wstring& tempPath)
{
    // The process id in the upper half gives two processes that start at the same tick different
    // seeds. The name need only be unlikely to be taken, as CREATE_NEW settles the matter.
    unsigned long long seed = ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A linear congruential step, wrapping at 64 bits as unsigned arithmetic does; it gives
        // each attempt a new name.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        wchar_t suffix[16];
        // The six characters come from the seed shifted by 10, 15 and so on up to 35, each reduced
        // modulo 36: a remainder of 11 picks "b". The lowest bits are left out because they repeat
        // soonest in such a generator.
        for (int i = 0; i < 6; ++i)
            suffix[i] = L"0123456789abcdefghijklmnopqrstuvwxyz"[(seed >> (10 + 5 * i)) % 36];
        suffix[6] = L'\0';
        tempPath = target + L"." + suffix;
        const HANDLE file
            = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another try. Any other error goes straight back, with
        // GetLastError still telling the caller why.
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

bool FileHandle::close()
{
    if (m_fd < 0)
        return true;
    // Cleared before the call, so that the destructor does not close a descriptor number that may
    // already serve another file.
    const int fd = release();
    return ::_close(fd) == 0;
}

FileState fileState(const std::string& path)
{
    if (::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return FileState::Exists;
    const DWORD error = ::GetLastError();
    // A name Windows does not accept cannot belong to anything that exists, so it counts as
    // Missing; a refused look stays Unknown.
    return isMissingError(error) || error == ERROR_INVALID_NAME ? FileState::Missing : FileState::Unknown;
}

FileKind fileKind(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return isMissingError(error) || error == ERROR_INVALID_NAME ? FileKind::Missing : FileKind::Unknown;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileKind::Folder;
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? FileKind::Device : FileKind::Regular;
}

std::optional<std::string> readAllFrom(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const int got = ::_read(fd, buffer, sizeof buffer);
        if (got < 0)
            return std::nullopt;
        // Zero is the end of the input, so an empty file gives an empty string and not nullopt.
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<std::string> readFileBytes(const std::string& path)
{
    // Binary: the bytes as they are on disk, CR LF included and nothing ended at a 0x1A byte.
    const FileHandle handle(::_wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (!handle.isOpen())
        return std::nullopt;
    return readAllFrom(handle.fd());
}

FileContent readRegularFile(const std::string& path)
{
    const std::wstring name = wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {std::nullopt, failure(::GetLastError())};
    // This must come before isDiskFile, which would let a folder pass: its handle has the disk
    // type too.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return {std::nullopt, {FileFault::Directory, {}}};
    if (!isDiskFile(name))
        return {std::nullopt, {FileFault::NotAFile, {}}};
    // Full sharing lets the read go ahead beside a program that has the file open for writing, as
    // long as that program shares reading.
    const FileObject file(
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen())
        return {std::nullopt, failure(::GetLastError())};
    // What was opened is looked at again: the name may have changed hands after the first look.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return {std::nullopt, {FileFault::NotAFile, {}}};
    std::string content;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            return {std::nullopt, failure(::GetLastError())};
        // A read that succeeds with no bytes is the end of the file; errors were handled just
        // above.
        if (got == 0)
            return {std::move(content), {}};
        content.append(buffer, got);
    }
}

FileStatus replaceFileContent(const std::string& path, std::string_view content)
{
    // Everything below works on the resolved path, so the temporary file lands in the real file's
    // folder and the final move stays on one volume.
    const std::wstring target = resolveTarget(wide(path));
    // A rename would put a file in place of whatever else holds the name.
    const DWORD existing = ::GetFileAttributesW(target.c_str());
    if (existing == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // A missing target is no fault, as the file is then created; other errors end the call
        // before a temporary file exists.
        if (!isMissingError(error))
            return failure(error, FileFault::NoFolder);
    } else if (existing & FILE_ATTRIBUTE_DIRECTORY) {
        return {FileFault::Directory, {}};
    } else if (!isDiskFile(target)) {
        return {FileFault::NotAFile, {}};
    }

    std::wstring tempPath;
    const HANDLE temp = createTemporary(target, tempPath);
    if (temp == INVALID_HANDLE_VALUE)
        return failure(::GetLastError(), FileFault::NoFolder);
    // The first error is the one worth naming; the clean-up after it may set another.
    DWORD error = ERROR_SUCCESS;
    // The chain stops at the first failure, so GetLastError still belongs to that call.
    if (!writeAll(temp, content) || !::FlushFileBuffers(temp))
        error = ::GetLastError();
    // The temporary file was opened without sharing, so it has to be closed before MoveFileExW can
    // rename it. The close also runs after a failed write, so that the file can be deleted.
    if (!::CloseHandle(temp) && error == ERROR_SUCCESS)
        error = ::GetLastError();
    // Done before the move, so that a hidden file is hidden from the moment the new content takes
    // the name. A new file has no attributes to carry over.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesW(tempPath.c_str(),
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    // The old file stays whole until the new one has reached the disk; WRITE_THROUGH returns only
    // once the rename itself has.
    if (error == ERROR_SUCCESS
        && !::MoveFileExW(
            tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(tempPath.c_str());
        return failure(error, FileFault::NoFolder);
    }
    return {};
}

bool renameFile(const std::string& from, const std::string& to)
{
    // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of becoming a
    // copy that could stop halfway.
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
}

bool renameFileNoReplace(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name.
    return ::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool removeFile(const std::string& path)
{
    // The error is read only when the delete failed. A missing folder on the way counts as gone
    // too.
    return ::DeleteFileW(wide(path).c_str()) || isMissingError(::GetLastError());
}

bool makeDirectory(const std::string& path)
{
    const std::wstring name = wide(path);
    if (::CreateDirectoryW(name.c_str(), nullptr))
        return true;
    // Every failure leads here, not just a taken name: what counts is whether a folder stands
    // there now.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path)
{
    std::wstring pattern = wide(path);
    // FindFirstFileW wants a pattern: "C:\data" becomes "C:\data\*", and "C:\data\" gets just the
    // star.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern.push_back(L'\\');
    pattern.push_back(L'*');
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<std::string> names;
    // The first entry came with the handle, so it is taken before FindNextFileW is asked for
    // another.
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(utf8(name));
    } while (::FindNextFileW(find, &entry));
    // Read before FindClose can change it. Any other error means the list broke off, and a partial
    // list is not returned.
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(find);
    if (!complete)
        return std::nullopt;
    return names;
}

bool makeExecutable(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::uint64_t> fileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)
        || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The cast has to
    // precede the shift, because shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

std::string pathInDirectory(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    // Either slash at the end is enough, but a backslash is what gets added: "C:/a" and "b" give
    // "C:/a\b".
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path.push_back('\\');
    path.append(name);
    return path;
}

std::size_t lastPathSeparator(std::string_view path)
{
    // The colon counts so that in "C:name" the name starts after the drive: the result is 1.
    return path.find_last_of("\\/:");
}

bool isAbsolutePath(std::string_view path)
{
    if (!path.empty() && (path.front() == '\\' || path.front() == '/'))
        return true;
    const bool driveLetter
        = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    // "C:name" is not absolute, since it depends on that drive's current folder; the third
    // character must be a slash. The size test above makes reading path[2] valid.
    return driveLetter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

} // namespace lorvane
