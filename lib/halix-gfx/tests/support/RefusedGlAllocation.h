#pragma once

// While one lives, the GL driver seems to refuse storage: every glTexImage2D, glTexStorage2D and
// glBufferData still runs, and the next glGetError after it reports GL_OUT_OF_MEMORY, as a driver
// out of memory does. The calls go through libepoxy's global function pointers, which this swaps
// for its own; one at a time, on the thread whose context is current.

#include <epoxy/gl.h>

namespace HalixTest {

class RefusedGlAllocation
{
public:
    RefusedGlAllocation()
    {
        // libepoxy resolves a function on its first call, through whatever its pointer holds then:
        // each is called once first (with a target GL refuses, changing nothing), so that the
        // pointers kept are the driver's own.
        glTexImage2D(0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        glTexStorage2D(0, 0, 0, 0, 0);
        glBufferData(0, 0, nullptr, 0);
        for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
        }
        state() = State{epoxy_glGetError, epoxy_glTexImage2D, epoxy_glTexStorage2D, epoxy_glBufferData, false};
        install();
    }
    ~RefusedGlAllocation()
    {
        const State& saved = state();
        epoxy_glGetError = saved.getError;
        epoxy_glTexImage2D = saved.texImage2D;
        epoxy_glTexStorage2D = saved.texStorage2D;
        epoxy_glBufferData = saved.bufferData;
    }
    RefusedGlAllocation(const RefusedGlAllocation&) = delete;
    RefusedGlAllocation& operator=(const RefusedGlAllocation&) = delete;

private:
    struct State
    {
        PFNGLGETERRORPROC getError;
        PFNGLTEXIMAGE2DPROC texImage2D;
        PFNGLTEXSTORAGE2DPROC texStorage2D;
        PFNGLBUFFERDATAPROC bufferData;
        bool refused;
    };
    static State& state()
    {
        static State saved{};
        return saved;
    }
    static void install()
    {
        epoxy_glGetError = &getError;
        epoxy_glTexImage2D = &texImage2D;
        epoxy_glTexStorage2D = &texStorage2D;
        epoxy_glBufferData = &bufferData;
    }
    static GLenum GLAPIENTRY getError()
    {
        if (state().refused) {
            state().refused = false;
            return GL_OUT_OF_MEMORY;
        }
        return state().getError();
    }
    static void GLAPIENTRY texImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                                      GLint border, GLenum format, GLenum type, const void* pixels)
    {
        state().texImage2D(target, level, internal, width, height, border, format, type, pixels);
        state().refused = true;
    }
    static void GLAPIENTRY texStorage2D(GLenum target, GLsizei levels, GLenum internal, GLsizei width, GLsizei height)
    {
        state().texStorage2D(target, levels, internal, width, height);
        state().refused = true;
    }
    static void GLAPIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    {
        state().bufferData(target, size, data, usage);
        state().refused = true;
    }
};

} // namespace HalixTest
