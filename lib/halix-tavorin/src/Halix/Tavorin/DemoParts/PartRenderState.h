#pragma once

// Internal to libhalix-tavorin: the render-state steps the built-in parts share around their
// drawing, and the part-relative time they sample their tracks at.

#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/Window/FrameTimestamp.h>

#include <epoxy/gl.h>

namespace Halix::PartRenderState {

// The time since the part's own start in seconds, in single precision.
inline float partTime(const FrameTimestamp& timestamp)
{
    return static_cast<float>(static_cast<double>(timestamp.elapsed.asMicroseconds()) / 1000000.0);
}

// Clear with the colour track at t, then the depth test (GL_LEQUAL), the depth mask and the
// blend state.
inline void begin(const ClearParam& clear, const DepthParam& depth, BlendMode blend, float t)
{
    Render::clearScreen(clear.flag, clear.color.getValueInterpolated(t));
    if (depth.depthTest) {
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(depth.depthWrite ? GL_TRUE : GL_FALSE);
    Opengl::blend(blend);
}

// Blending off with the default equation, whatever the part drew with.
inline void end()
{
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
}

} // namespace Halix::PartRenderState
