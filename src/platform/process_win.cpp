#include "platform/process.h"

#include "platform/wide_text.h"

#include <windows.h>

namespace lorvane {

bool SystemProcessStarter::startDetached(const std::string& program, const std::string& workingDir)
{
    const std::wstring application = windows::wide(program);
    // The program is named exactly (no search of PATH, no shell); its command line is only its own
    // quoted name, which a path cannot break since no file name holds a quote.
    std::wstring commandLine = L"\"" + application + L"\"";
    const std::wstring directory = windows::wide(workingDir);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
            CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr,
            directory.empty() ? nullptr : directory.c_str(), &startup, &process))
        return false;
    // Never waited for: it outlives this process, which ends right after starting it.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

} // namespace lorvane
