#pragma once

#include <cmath>
#include <cstdint>

namespace lorvane {

// A computed amount as the program keeps whole numbers: the fraction dropped toward zero and the
// low 32 bits kept, the way the text-to-integer rule wraps a long run of digits. fmod is exact,
// so this holds for any magnitude; what is not finite counts 0.
inline std::int32_t truncateToInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double low = std::fmod(std::trunc(value), 4294967296.0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(low)));
}

} // namespace lorvane
