#pragma once
// Waiting for a window-system effect inside a GoogleTest test. The toolkit's QTRY_ macros report
// through its own test logger, which GoogleTest never reads: a wait that runs out there simply
// returns and the test passes. These wait the same way and fail the test.

#include <QTest>

#include <gtest/gtest.h>

#define VZ_WAIT_TRUE_T(expr, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(expr); }, ms)) << "waited for: " #expr
#define VZ_WAIT_TRUE(expr) VZ_WAIT_TRUE_T(expr, 20000)
#define VZ_WAIT_EQ(a, b)                                     \
    do {                                                     \
        /* The comparison below reports a wait that ran out. */ \
        static_cast<void>(QTest::qWaitFor([&] { return (a) == (b); }, 20000)); \
        ASSERT_EQ(a, b);                                     \
    } while (0)
