/*
 * Computes powers for the bracket hashes by repeated squaring.
 */
#include "tally/bracket_hash.h"

namespace lorvane::bracket_hash {

std::uint64_t powMod(std::uint64_t base, std::uint64_t exponent)
{
    std::uint64_t result = 1;
    for (; exponent != 0; exponent >>= 1) {
        // Exponent 5, binary 101, multiplies in base and base^4 but skips base^2.
        if (exponent & 1)
            result = mulMod(result, base);
        base = mulMod(base, base);
    }
    return result;
}

} // namespace lorvane::bracket_hash
