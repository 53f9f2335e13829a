#pragma once

// How a failed expectation shows a Text, and a message after it: as its bytes, escaped, the way
// they showed when texts were plain strings. Every test source sees this (the test targets include it first),
// because GoogleTest looks the printer up where it prints, and a missing one compiles silently into a hex
// dump.

#include "text/text.h"

#include <gtest/gtest-printers.h>

#include <ostream>

namespace lorvane {

inline void PrintTo(const Text& text, std::ostream* out)
{
    *out << ::testing::PrintToString(text.bytes());
}

// For the messages after an expectation (EXPECT_EQ(...) << name).
inline std::ostream& operator<<(std::ostream& out, const Text& text)
{
    return out << ::testing::PrintToString(text.bytes());
}

} // namespace lorvane
