#pragma once

// Test support: reads back uniforms of the program in use, i.e. the one a part rendered with last.
// A uniform the program does not have fails the test and reads 0.

#include <Halix/Math/Matrix4x4f.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace Halix::UniformProbe {

inline GLint location(const char* name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint where = program != 0 ? glGetUniformLocation(static_cast<GLuint>(program), name) : -1;
    if (where < 0) {
        ADD_FAILURE() << "no uniform \"" << name << "\" in the program in use (" << program << ")";
    }
    return where;
}

template <std::size_t N>
std::array<float, N> floats(const char* name)
{
    std::array<float, N> values{};
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint where = location(name);
    if (where >= 0) {
        glGetUniformfv(static_cast<GLuint>(program), where, values.data());
    }
    return values;
}

inline float floatValue(const char* name)
{
    return floats<1>(name)[0];
}

inline int intValue(const char* name)
{
    GLint value = 0;
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint where = location(name);
    if (where >= 0) {
        glGetUniformiv(static_cast<GLuint>(program), where, &value);
    }
    return value;
}

// GL keeps matrices column by column; Matrix4x4f is row by row.
inline Matrix4x4f matrix(const char* name)
{
    const std::array<float, 16> columns = floats<16>(name);
    Matrix4x4f result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            result.m[row * 4 + column] = columns[static_cast<std::size_t>(column * 4 + row)];
        }
    }
    return result;
}

inline void expectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

} // namespace Halix::UniformProbe
