#pragma once

#include "platform/files.h"
#include "support/system.h"
#include "text/text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace lorvane::test {

// Paths are UTF-8, as in the program. The library's narrow paths would be read in the Windows code
// page, so they cross into std::filesystem as UTF-8 explicitly.
inline std::filesystem::path fsPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Path(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            std::string name = "lorvane-test-";
            for (int i = 0; i < 8; ++i)
                name.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[random() % 36]);
            // Created only when the name is free, so two runs never share a folder.
            std::error_code error;
            if (std::filesystem::create_directory(base / name, error))
                m_path = utf8Path(base / name);
        }
        if (m_path.empty())
            throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(fsPath(m_path), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return pathInDirectory(m_path, name); }

    // The names of what the folder holds, files and folders alike.
    std::set<std::string> entryNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fsPath(m_path)))
            names.insert(entry.path().filename().string());
        return names;
    }

    int entryCount() const
    {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(fsPath(m_path)))
            ++count;
        return count;
    }

private:
    std::string m_path;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class T, std::enable_if_t<std::is_same_v<T, Text>, int> = 0>
void writeBytes(const std::string& path, const T& gbk)
{
    writeBytes(path, gbk.bytes());
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(fsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace lorvane::test
