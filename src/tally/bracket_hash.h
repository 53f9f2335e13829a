#pragma once

// The hashing the bracket rounds find equal texts by: polynomial hashes modulo the prime 2^61 - 1,
// of texts and of pieces joined end to end. The small steps stay in this header because the rounds
// take them for every byte of a slip; a call each would cost more than the step.

#include <cstdint>

namespace lorvane::bracket_hash {

constexpr std::uint64_t Modulus = (1ULL << 61) - 1;
constexpr std::uint64_t Base = 0x1F3A5C7E9B2D4F6ULL % Modulus;

__extension__ using Wide = unsigned __int128; // GCC and Clang both have it

inline std::uint64_t mulMod(std::uint64_t a, std::uint64_t b)
{
    const Wide product = static_cast<Wide>(a) * b;
    const std::uint64_t low = static_cast<std::uint64_t>(product & Modulus);
    const std::uint64_t high = static_cast<std::uint64_t>(product >> 61);
    const std::uint64_t sum = low + high;
    return sum >= Modulus ? sum - Modulus : sum;
}

inline std::uint64_t addMod(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t sum = a + b;
    return sum >= Modulus ? sum - Modulus : sum;
}

inline std::uint64_t subMod(std::uint64_t a, std::uint64_t b)
{
    return a >= b ? a - b : a + Modulus - b;
}

std::uint64_t powMod(std::uint64_t base, std::uint64_t exponent);

inline std::uint64_t byteValue(char c)
{
    return static_cast<unsigned char>(c) + 1ULL;
}

// The hash of a text and its length, for joining pieces: hash(xy) = hash(x) * Base^|y| + hash(y).
struct Piece {
    std::uint64_t hash = 0;
    std::uint64_t length = 0;
    std::uint64_t power = 1; // Base^length
};

inline Piece join(const Piece& x, const Piece& y)
{
    return {addMod(mulMod(x.hash, y.power), y.hash), x.length + y.length, mulMod(x.power, y.power)};
}

} // namespace lorvane::bracket_hash
