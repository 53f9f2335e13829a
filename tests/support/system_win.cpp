#include "support/system.h"

#include "platform/wide_text.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <cstdio>

#include <map>
#include <string>
#include <vector>

#include <windows.h>

namespace lorvane::test {

namespace {

using windows::wide;

// One argument as the C runtime and CommandLineToArgvW read it back: quoted, a quote escaped with
// a backslash, and backslashes doubled where they stand before a quote.
std::wstring quoted(const std::wstring& arg)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

HANDLE openInherited(const std::string& path, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string programPath(const std::string& program)
{
    if (program.find_first_of("\\/:") != std::string::npos)
        return program;
    std::wstring self(MAX_PATH, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    self.resize(length);
    return windows::utf8(self.substr(0, self.find_last_of(L"\\/") + 1)) + program;
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& args,
    const std::string& stdinBytes, const std::string& scratchDir, const std::string& workingDir,
    StandardOutput output)
{
    const std::string in = scratchDir + "\\stdin";
    const std::string out = scratchDir + "\\stdout";
    const std::string err = scratchDir + "\\stderr";
    writeBytes(in, stdinBytes);
    const std::wstring application = wide(programPath(program));
    std::wstring commandLine = quoted(application);
    for (const std::string& arg : args)
        commandLine += L" " + quoted(wide(arg));
    const std::wstring directory = wide(workingDir);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = openInherited(in, false);
    startup.hStdOutput = nullptr;
    if (output == StandardOutput::Collected) {
        startup.hStdOutput = openInherited(out, true);
    } else if (output == StandardOutput::Full) {
        // Windows has no full device; a pipe nobody will ever read refuses every write as well.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE reading = nullptr;
        if (::CreatePipe(&reading, &startup.hStdOutput, &inherit, 0))
            ::CloseHandle(reading);
    }
    startup.hStdError = openInherited(err, true);

    // Tests start programs from several threads at once. Inheriting every inheritable handle would
    // hand each child the files another thread opened for its own child, so each child is given
    // exactly its three.
    std::vector<HANDLE> own;
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            own.push_back(handle);
    }
    SIZE_T listSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBytes(listSize);
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    extended.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
    const bool initialized = ::InitializeProcThreadAttributeList(extended.lpAttributeList, 1, 0, &listSize);
    const bool listed = initialized
        && ::UpdateProcThreadAttribute(extended.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
            own.data(), own.size() * sizeof(HANDLE), nullptr, nullptr);

    PROCESS_INFORMATION process{};
    ToolRun run;
    // Wine, asked to start many programs at once, now and then fails to start one. Nothing has run
    // then, so starting it again is safe; a start that keeps failing is said below.
    bool started = false;
    DWORD startError = listed ? 0 : ::GetLastError();
    for (int attempt = 0; listed && !started && attempt < 3; ++attempt) {
        started = ::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
            EXTENDED_STARTUPINFO_PRESENT, nullptr, directory.empty() ? nullptr : directory.c_str(),
            &extended.StartupInfo, &process);
        if (!started) {
            startError = ::GetLastError();
            ::Sleep(100);
        } else if (attempt > 0) {
            std::fprintf(stderr, "runProgram: started on attempt %d after error %lu\n", attempt + 1,
                static_cast<unsigned long>(startError));
        }
    }
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
            run.exitCode = static_cast<int>(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    if (initialized)
        ::DeleteProcThreadAttributeList(extended.lpAttributeList);
    ::CloseHandle(startup.hStdInput);
    if (startup.hStdOutput)
        ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (output == StandardOutput::Collected)
        run.out = readBytes(out);
    run.err = readBytes(err);
    if (!started)
        run.err += "the test could not start the program: error " + std::to_string(startError) + "\n";
    return run;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    for (std::size_t pos = 0; pos < line.size();) {
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        result.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return result;
}

std::optional<std::string> systemCodePage936ToUtf8(std::string_view bytes)
{
    const int size = static_cast<int>(bytes.size());
    std::wstring utf16(bytes.size(), L'\0');
    utf16.resize(static_cast<std::size_t>(::MultiByteToWideChar(936, 0, bytes.data(), size, utf16.data(), size)));
    return windows::utf8(utf16);
}

std::optional<std::string> systemUtf8ToCodePage936(std::string_view utf8)
{
    const std::wstring utf16 = wide(utf8);
    const int size = static_cast<int>(utf16.size());
    std::string bytes(utf16.size() * 2, '\0');
    // No best fit: a character without a code becomes the default "?", not a look-alike.
    bytes.resize(static_cast<std::size_t>(::WideCharToMultiByte(
        936, WC_NO_BEST_FIT_CHARS, utf16.data(), size, bytes.data(), static_cast<int>(bytes.size()), "?", nullptr)));
    return bytes;
}

FileStamp FileStamp::of(const std::string& path)
{
    const HANDLE file = ::CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    return {static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
        static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32
            | info.ftLastWriteTime.dwLowDateTime)};
}

void markFile(const std::string& path)
{
    ::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
}

bool isMarked(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

bool startableByItsReaders(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The read-only attribute of a folder means nothing to Windows; the file's own is what stops a
// write. Wine, run as root, does not enforce that attribute, so the file is also held open with
// others denied the right to write, as another program holding the file would; both leave only
// reading to the program.
namespace {
std::map<std::string, HANDLE>& heldFiles()
{
    static std::map<std::string, HANDLE> files;
    return files;
}
} // namespace

void makeReadOnly(const std::string& file, const std::string&)
{
    ::SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_READONLY);
    heldFiles()[file] = ::CreateFileW(
        wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void makeWritable(const std::string& file, const std::string&)
{
    const auto held = heldFiles().find(file);
    if (held != heldFiles().end()) {
        ::CloseHandle(held->second);
        heldFiles().erase(held);
    }
    ::SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool dropRootRights()
{
    return true;
}

} // namespace lorvane::test
