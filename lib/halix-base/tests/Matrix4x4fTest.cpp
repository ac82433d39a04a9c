/*
 * Checks Matrix4x4f against hand-computed matrices. fromRows fills the sixteen elements row by
 * row, and expectMatrix compares them one by one, exactly by default or within a tolerance where
 * float angles make sines and cosines inexact. Covered are the shared Identity and Zero constants,
 * row-major access, products, transforms that multiply on the right, and perspective projection,
 * including its refusal of a near-zero aspect.
 */
#include "Halix/Math/Matrix4x4f.h"

#include "support/CaughtException.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Halix;

namespace {

// Elements go into `m` in list order, so the list reads row by row. Callers pass exactly 16
// values.
Matrix4x4f fromRows(std::initializer_list<float> elements) {
    Matrix4x4f matrix;
    int i = 0;
    for (float element : elements) {
        matrix.m[i++] = element;
    }
    return matrix;
}

void expectMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance = 0.0f) {
    for (int i = 0; i < 16; ++i) {
        // The message locates the element; for example, element 6 is reported as row 1, column 2.
        EXPECT_NEAR(expected.m[i], actual.m[i], tolerance) << "element " << i << " (row " << i / 4 << ", column "
                                                           << i % 4 << ")";
    }
}

// A row by row, so that element i holds i + 1.
const Matrix4x4f counting = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});

// The float nearest π/2. Its cosine is not exactly zero, hence the 1e-6 tolerance in the rotation
// cases.
const float halfPi = 1.5707964f;

// A copy of the shared identity, to build on.
Matrix4x4f identity() {
    // Identity() hands back the same object every time, so transforms are chained on this copy
    // instead of on the shared constant.
    return Matrix4x4f::Identity();
}

} // namespace

TEST(Matrix4x4fTest, IdentityAndZeroAreSharedConstants) {
    expectMatrix(fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), Matrix4x4f::Identity());
    expectMatrix(fromRows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Matrix4x4f::Zero());
    // Equal addresses show that each call returns a reference to one stored object.
    EXPECT_EQ(&Matrix4x4f::Identity(), &Matrix4x4f::Identity());
    EXPECT_EQ(&Matrix4x4f::Zero(), &Matrix4x4f::Zero());
}

TEST(Matrix4x4fTest, ElementAccessIsRowMajor) {
    // Element (0, 3) is m[3], which holds 4, and (3, 0) is m[12], which holds 13.
    EXPECT_EQ(4.0f, counting(0, 3));
    EXPECT_EQ(13.0f, counting(3, 0));
    EXPECT_EQ(counting.m[2 * 4 + 1], counting(2, 1));
}

TEST(Matrix4x4fTest, ProductsAgainstHandComputedMatrices) {
    const Matrix4x4f b = fromRows({2, 0, 0, 1, 0, 1, 0, 0, 1, 0, 3, 0, 0, 0, 0, 1});

    // Worked first row: counting's row (1, 2, 3, 4) against b's columns gives 2+3=5, 2, 9 and
    // 1+4=5.
    expectMatrix(fromRows({5, 2, 9, 5, 17, 6, 21, 13, 29, 10, 33, 21, 41, 14, 45, 29}), counting * b);
    // Worked first row: b's row 0 picks 2 × row 0 plus row 3 of counting, giving 2+13=15, 4+14=18,
    // 6+15=21 and 8+16=24.
    expectMatrix(fromRows({15, 18, 21, 24, 5, 6, 7, 8, 28, 32, 36, 40, 13, 14, 15, 16}), b * counting);
    expectMatrix(counting, Matrix4x4f::Identity() * counting);

    Matrix4x4f inPlace = counting;
    inPlace *= b;
    expectMatrix(counting * b, inPlace);
}

// scale, translate and rotate multiply on the right: the last one applied is the first to act on
// a point.
TEST(Matrix4x4fTest, RightMultipliedTransforms) {
    struct Case {
        const char* name;
        Matrix4x4f actual;
        Matrix4x4f expected;
    };
    // In TranslateThenScale the scale acts on points first, so the translation column stays (1, 2,
    // 3). ScaleThenTranslate scales it to (2, 4, 6). Translating counting by (1, 0, -1) sets each
    // last column entry to row · (1, 0, -1, 1); for row 0 that is 1 − 3 + 4 = 2.
    const Case cases[] = {
        {"TranslateThenScale", identity().translate(Vector3f(1, 2, 3)).scale(2),
         fromRows({2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1})},
        {"ScaleThenTranslate", identity().scale(2).translate(Vector3f(1, 2, 3)),
         fromRows({2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1})},
        {"ScaleOfAFullMatrix", Matrix4x4f(counting).scale(2),
         fromRows({2, 4, 6, 4, 10, 12, 14, 8, 18, 20, 22, 12, 26, 28, 30, 16})},
        {"TranslateOfAFullMatrix", Matrix4x4f(counting).translate(Vector3f(1, 0, -1)),
         fromRows({1, 2, 3, 2, 5, 6, 7, 6, 9, 10, 11, 10, 13, 14, 15, 14})},
        {"QuarterTurnAboutZ", identity().rotate(halfPi, Vector3f(0, 0, 1)),
         fromRows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
        {"QuarterTurnAboutX", identity().rotate(halfPi, Vector3f(1, 0, 0)),
         fromRows({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1})},
        {"QuarterTurnAboutYAfterTranslate", identity().translate(Vector3f(5, 0, 0)).rotate(halfPi, Vector3f(0, 1, 0)),
         fromRows({0, 0, 1, 5, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1})},
        // A third of a turn about the diagonal cycles the axes: x -> y -> z -> x.
        {"ThirdTurnAboutDiagonal",
         identity().rotate(2.0943952f, Vector3f(0.57735027f, 0.57735027f, 0.57735027f)),
         fromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectMatrix(c.expected, c.actual, 1e-6f);
    }
}

TEST(Matrix4x4fTest, PerspectiveProjectionLooksAlongPositiveZ) {
    const Matrix4x4f projection =
        Matrix4x4f::perspectiveProjection(AspectRatio(16.0f / 9.0f, UString("16:9")), Degree(45.0f), 0.1f, 100.0f);

    // f = 1 / tan(22.5°), for half of the 45° field of view. The third row comes from near 0.1 and
    // far 100: (100 + 0.1) / 99.9 ≈ 1.002002 and −2 · 100 · 0.1 / 99.9 ≈ −0.2002002.
    const float f = 2.4142134f;
    expectMatrix(fromRows({f / (16.0f / 9.0f), 0, 0, 0, 0, f, 0, 0, 0, 0, 1.002002f, -0.2002002f, 0, 0, 1, 0}),
                 projection, 1e-6f);

    // View-space points on the +z axis at the near and far distances land on the near and far
    // clip planes.
    struct Case {
        float z;
        float ndcZ;
    };
    for (const Case& c : {Case{0.1f, -1.0f}, Case{100.0f, 1.0f}}) {
        // Worked example: z = 0.1 gives clipZ = 0.1002002 − 0.2002002 = −0.1 and clipW = 0.1, so
        // the ratio is −1.
        const float clipZ = projection(2, 2) * c.z + projection(2, 3);
        const float clipW = projection(3, 2) * c.z + projection(3, 3);
        EXPECT_NEAR(c.ndcZ, clipZ / clipW, 1e-5f) << "z = " << c.z;
    }
}

TEST(Matrix4x4fTest, PerspectiveProjectionRefusesAZeroAspect) {
    for (float aspect : {0.0f, 1e-8f, -1e-8f}) {
        SCOPED_TRACE(aspect);
        const AssertException e = HalixTest::caughtException<AssertException>(
            [&] { Matrix4x4f::perspectiveProjection(AspectRatio(aspect, UString()), Degree(60.0f), 1.0f, 10.0f); });

        EXPECT_EQ("halix-base", e.getComponent());
        EXPECT_EQ("", e.getMessage());
        EXPECT_EQ("", e.getResources());
    }
    // An aspect of -1 passes, so only a magnitude near zero is refused, not a negative sign.
    EXPECT_NO_THROW(Matrix4x4f::perspectiveProjection(AspectRatio(-1.0f, UString()), Degree(60.0f), 1.0f, 10.0f));
}
