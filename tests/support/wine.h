#pragma once

namespace lorvane::test {

// Whether this Windows test runs under Wine on the build machine rather than on Windows. Only a
// test that cannot mean there what it means on Windows asks, and says why it steps aside.
bool underWine();

} // namespace lorvane::test
