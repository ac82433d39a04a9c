/*
 * Checks that Vector2f::toString writes "(x, y)" with six significant digits, so 100000 stays
 * whole while 1234567 turns into 1.23457e+06.
 */
#include "Halix/Math/Vector2.h"

#include <gtest/gtest.h>

using namespace Halix;

TEST(Vector2Test, ToStringWritesFloatsWithSixSignificantDigits) {
    struct Case {
        Vector2f vector;
        const char* expected;
    };
    const Case cases[] = {
        {Vector2f(0.0f, 0.0f), "(0, 0)"},
        {Vector2f(1.5f, -2.0f), "(1.5, -2)"},
        {Vector2f(0.1f, 100000.0f), "(0.1, 100000)"},
        {Vector2f(1234567.0f, 0.0f), "(1.23457e+06, 0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UString(c.expected), c.vector.toString());
    }
}
