#pragma once

// Reading a command's `Outcome` in a test: whether it happened, with the reports as the user would
// read them when it did not, and its value.

#include "interaction/outcome.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvane::test {

// Every report's text in UTF-8, one a line.
template <class T> std::string reportTexts(const Outcome<T>& outcome)
{
    std::string texts;
    for (const Report& report : outcome.reports())
        texts += gbkToUtf8(report.text()) + "\n";
    return texts;
}

template <class T> testing::AssertionResult succeeded(const Outcome<T>& outcome)
{
    if (outcome)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "failed: " << reportTexts(outcome);
}

// The value of an outcome the test needs; a failure of the test, and an empty value, otherwise.
template <class T> T valueOf(Outcome<T> outcome)
{
    EXPECT_TRUE(succeeded(outcome));
    return outcome ? std::move(outcome).value() : T();
}

} // namespace lorvane::test
