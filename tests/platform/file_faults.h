#pragma once

// What can stand where a file should, made for real in a temporary folder: a pipe, a socket, a
// link to a device, and a disk that fills up. POSIX only; on Windows the tests that need them are
// not built.

#ifndef _WIN32

#include "support/system.h"
#include "support/temp_folder.h"

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lorvane::test {

inline bool makeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// A bound socket leaves its name in the folder after it is closed.
inline bool makeSocket(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

inline bool makeLink(const std::string& target, const std::string& path)
{
    return ::symlink(target.c_str(), path.c_str()) == 0;
}

// A disk that fills up: while the object lives, no file this process writes may grow beyond `room`
// bytes (the system's file size limit), so a write fails part-way as it does on a full disk. The
// files a test prepares are written before.
class FullDisk {
public:
    explicit FullDisk(rlim_t room = 8)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored, the signal leaves the write to fail with EFBIG instead of ending the tests.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_saved;
        capped.rlim_cur = room;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

// Everything under a folder, looked at without opening anything but regular files: each entry's
// name, its kind, and a file's identity, time and bytes or a link's target. Equal pictures mean
// nothing was added, removed, replaced or written.
inline std::map<std::string, std::string> folderPicture(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> picture;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fsPath(folder))) {
        const std::string name = utf8Path(fs::relative(entry.path(), fsPath(folder)));
        const fs::file_status status = entry.symlink_status();
        std::string& what = picture[name];
        if (fs::is_symlink(status)) {
            what = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            what = "folder";
        } else if (fs::is_fifo(status)) {
            what = "pipe";
        } else if (fs::is_socket(status)) {
            what = "socket";
        } else if (fs::is_regular_file(status)) {
            const FileStamp stamp = FileStamp::of(utf8Path(entry.path()));
            what = "file " + std::to_string(stamp.identity) + " " + std::to_string(stamp.modified) + ": "
                + readBytes(utf8Path(entry.path()));
        } else {
            what = "other";
        }
    }
    return picture;
}

} // namespace lorvane::test

#endif
