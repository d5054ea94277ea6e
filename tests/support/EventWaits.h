#pragma once
// Waits for an event that a GoogleTest test checks. QtTest's QTRY_ macros
// report a wait that ran out to QtTest's own log, which a GoogleTest run never
// reads, and return: the test ends early and counts as passed. These turn the
// event loop the same way until the condition holds, at most ms (a cap only:
// the wait ends at the event), and then check it as ASSERT does.
#include <gtest/gtest.h>
#include <QTest>

namespace qx770::test {
inline constexpr int kEventWaitMs = 60000;
}  // namespace qx770::test

#define WAIT_ASSERT_EQ(actual, expected, ms)                       \
  do {                                                             \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }, (ms)); \
    ASSERT_EQ(actual, expected);                                   \
  } while (false)

// condition is not evaluated again once it held (it may act: let a reader go).
#define WAIT_ASSERT_TRUE(condition, ms)                                            \
  do {                                                                             \
    const bool qx770Held = QTest::qWaitFor([&] { return bool(condition); }, (ms)); \
    ASSERT_TRUE(qx770Held) << #condition;                                          \
  } while (false)
