#include <Halix/Gpu/GlAllocation.h>

#include <Halix/System/ThreadStart.h>

#include <epoxy/gl.h>

namespace Halix {

namespace {

// More than a context records at once; a lost context reports GL_CONTEXT_LOST on every call.
constexpr int MostErrors = 32;

} // namespace

void GlAllocation::clearErrors()
{
    for (int i = 0; i < MostErrors && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void GlAllocation::check(const std::string& what, const std::string& resources)
{
    bool refused = false;
    for (int i = 0; i < MostErrors; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        refused = refused || error == GL_OUT_OF_MEMORY;
    }
    if (refused) {
        throwNotEnoughMemory("halix-3d", "make " + what + " (the graphics driver refused it)", resources);
    }
}

} // namespace Halix
