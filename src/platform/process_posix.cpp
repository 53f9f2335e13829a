#include "platform/process.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace lorvane {

bool SystemProcessStarter::startDetached(const std::string& program, const std::string& workingDir)
{
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    bool ok = workingDir.empty() || ::posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str()) == 0;
    if (ok) {
        // The path is handed over as it is: no shell, no search of PATH. The child is never
        // waited for; it outlives this process, which ends right after starting it.
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t child = 0;
        ok = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    return ok;
}

} // namespace lorvane
