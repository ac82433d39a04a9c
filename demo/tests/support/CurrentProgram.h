/*
 * Reads back uniforms of whichever program is current, using GL queries. location looks the name
 * up and records a test failure when it is absent. The readers then skip the read and return zeros
 * or -1.
 */
#pragma once

// Reads uniforms of the shader program a part left current, so tests see what its shaders received.

#include <Halix/Math/Vector3.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace Halix::CurrentProgram {

inline GLint location(const std::string& name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint at = glGetUniformLocation(static_cast<GLuint>(program), name.c_str());
    EXPECT_GE(at, 0) << "no uniform " << name;
    return at;
}

inline GLuint program()
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    return static_cast<GLuint>(current);
}

inline Vector3f uniform3f(const std::string& name)
{
    // Four slots keep the read in bounds even for a vec4 uniform; if the name has no location,
    // zeros are returned.
    GLfloat values[4] = {};
    const GLint at = location(name);
    if (at >= 0) {
        glGetUniformfv(program(), at, values);
    }
    return Vector3f(values[0], values[1], values[2]);
}

inline float uniformf(const std::string& name)
{
    return uniform3f(name).x;
}

inline int uniformi(const std::string& name)
{
    // Stays -1 when the uniform is missing.
    GLint value = -1;
    const GLint at = location(name);
    if (at >= 0) {
        glGetUniformiv(program(), at, &value);
    }
    return value;
}

} // namespace Halix::CurrentProgram
