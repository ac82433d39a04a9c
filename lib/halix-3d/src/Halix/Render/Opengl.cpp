/*
 * Small helpers over the current OpenGL context. printInfo logs the vendor, renderer and versions,
 * plus each extension when asked. getMaxTextureSize queries the texture size limit. checkError
 * drains the GL error queue and logs each error with a caller-given location.
 */
#include <Halix/Render/Opengl.h>

#include <Halix/System/Logger.h>

namespace Halix {

namespace {

// glGetString returns null when no context is current, so a placeholder is logged in that case.
const char* text(GLenum name)
{
    const GLubyte* value = glGetString(name);
    return value != nullptr ? reinterpret_cast<const char*>(value) : "(unknown)";
}

} // namespace

void Opengl::printInfo(bool withExtensions)
{
    LOG_INFO("halix-3d", "OpenGL vendor: " << text(GL_VENDOR));
    LOG_INFO("halix-3d", "OpenGL renderer: " << text(GL_RENDERER));
    LOG_INFO("halix-3d", "OpenGL version: " << text(GL_VERSION));
    LOG_INFO("halix-3d", "GLSL version: " << text(GL_SHADING_LANGUAGE_VERSION));
    if (withExtensions) {
        GLint count = 0;
        // Stays 0 if the query fails, and then no extensions are listed.
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
            LOG_INFO("halix-3d", "OpenGL extension: " << (name != nullptr ? reinterpret_cast<const char*>(name) : ""));
        }
    }
}

int Opengl::getMaxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// Returns true only when the first glGetError call reports no error.
bool Opengl::checkError(const char* where)
{
    bool ok = true;
    // A lost context reports the same error for ever: the count is bounded.
    for (int i = 0; i < 32; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        ok = false;
        // The error code is printed in hex, and the stream is then switched back to decimal for
        // the rest of the message.
        LOG_ERROR("halix-3d", "OpenGL error 0x" << std::hex << error << std::dec << " at " << where);
    }
    return ok;
}

} // namespace Halix
