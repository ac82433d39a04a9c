#pragma once

#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>

namespace Halix {

// Small OpenGL helpers shared by the layer and the effects.
class HALIX_3D_API Opengl {
public:
    // Sets blending for the mode. Transcluent ends in the same state as "source alpha, one minus
    // source alpha, add". Undefined and values above 5 fail an assertion.
    static void blend(BlendMode mode)
    {
        switch (mode) {
        case BlendMode::None:
            glDisable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            break;
        case BlendMode::Transcluent:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBlendEquation(GL_FUNC_ADD);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBlendEquation(GL_FUNC_ADD);
            break;
        case BlendMode::Subtractive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBlendEquation(GL_FUNC_SUBTRACT);
            break;
        case BlendMode::ReverseSubtractive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
        case BlendMode::Undefined:
            assertionFailed("halix-3d", "false && \"Blendmode::Undefined given!\"",
                            "static void Halix::Opengl::blend(Halix::BlendMode)", __FILE__, __LINE__, "", "");
        default:
            assertionFailed("halix-3d", "false && \"Unknown Blendmode given!\"",
                            "static void Halix::Opengl::blend(Halix::BlendMode)", __FILE__, __LINE__, "", "");
        }
    }

    // INFO lines: vendor, renderer, version, GLSL version (and the extensions when asked).
    static void printInfo(bool withExtensions);
    // GL_MAX_TEXTURE_SIZE of the current context: the largest side of a texture, so of a frame
    // buffer rendered into one; 0 without a context.
    static int getMaxTextureSize();
    // Drains the GL error queue; each error is logged (ERROR, naming `where`). False when there was one.
    static bool checkError(const char* where);
};

} // namespace Halix
