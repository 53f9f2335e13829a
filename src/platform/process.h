#pragma once

// Starting other programs. Behind an interface so that the self-update's last step can be
// observed in tests instead of performed.

#include <string>
#include <string_view>

namespace lorvane {

// What follows an executable's name on this system: ".exe" on Windows, nothing elsewhere.
#ifdef _WIN32
inline constexpr std::string_view ExecutableSuffix = ".exe";
#else
inline constexpr std::string_view ExecutableSuffix = "";
#endif

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts the program without arguments in the given working directory and returns at once,
    // without waiting for it. False when it could not be started.
    virtual bool startDetached(const std::string& program, const std::string& workingDir) = 0;
};

class SystemProcessStarter : public ProcessStarter {
public:
    bool startDetached(const std::string& program, const std::string& workingDir) override;
};

} // namespace lorvane
