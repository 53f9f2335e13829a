#include "platform/console.h"

#include "platform/wide_text.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace lorvane {

std::vector<std::string> commandLineArguments(int, char**)
{
    // argv holds the arguments in the ANSI code page, where "号" and any character outside it
    // would already be lost; the wide command line still has them.
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> result;
    if (!arguments)
        return result;
    for (int i = 1; i < count; ++i)
        result.push_back(windows::utf8(arguments[i]));
    ::LocalFree(arguments);
    return result;
}

void useBinaryStandardStreams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

} // namespace lorvane
