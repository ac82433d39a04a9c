#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/ClearFlag.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

namespace Halix {

class Fbo;
class ICamera;
class IWindowOpengl;
class ShaderProgram;
class Texture;
class Vao;
struct FrameTimestamp;
class Matrix4x4f;

// The layer's shared drawing state: the shader folders, the programs of the 2D drawing, blit,
// debug lines and bitmap fonts, and the shared quad. Created once the window's context exists,
// destroyed before it closes. Nothing of the per-frame drawing allocates.
class HALIX_3D_API Render {
public:
    // Keeps both folders (a "/" is added when missing) and builds the programs from the engine
    // folder; a missing or broken shader file throws (see ShaderProgram). A second create fails
    // the assertion "Already created!".
    static void create(IWindowOpengl& window, const UString& demoShaderFolder, const UString& engineShaderFolder);
    // Harmless when not created.
    static void destroy();
    static bool isCreated();
    static UString getDemoShaderFolder();
    static UString getEngineShaderFolder();

    // Clears the bound frame buffer whatever the write masks and the scissor test; every state
    // but the clear colour is as before afterwards. Works before create. Flags outside the list
    // fail an assertion.
    static void clearScreen(ClearFlag flag, const RgbaColorf& color);
    static void clearScreen(const RgbaColorf& color, bool clearColor, bool clearDepth);

    // A textured rectangle through the camera. Size from relSize and refScale (pixels of the
    // texture or of the render target); placed at `position`: a viewport fraction (0..1, origin
    // top-left, y down) on the 2D plane at z = position.z, or with worldPlacement the world point.
    // `align` says which point of the rectangle sits there (Undefined = Center); `angle` turns it
    // counter-clockwise (degrees) about that point. Row 0 of TopLeft textures shows on top;
    // `textureOffset` shifts the texture coordinates. Output alpha = texel alpha x alpha. Leaves
    // the draw2d program, the shared quad and the texture bound on unit 0 (the active unit).
    static void draw2d(IWindowOpengl& window, ICamera& camera, Texture& texture, const Vector3f& position,
                       const Align& align, const Vector2f& relSize, RefScale refScale, float alpha, float angle,
                       const Vector2f& textureOffset, bool worldPlacement);
    // The same; a null texture fails an assertion.
    static void draw2d(IWindowOpengl& window, ICamera& camera, Texture* texture, const Vector3f& position,
                       const Align& align, const Vector2f& relSize, RefScale refScale, float alpha, float angle,
                       const Vector2f& textureOffset, bool worldPlacement);

    // Draws colour attachment 0 of the frame buffer on the default frame buffer: cleared to
    // `border`, the picture in the largest centred rectangle of `aspect` (all of the drawable when
    // the aspect is not a positive finite number), sampled linearly or nearest. Blending and the
    // depth test are off for the draw and restored afterwards; the viewport is left on the
    // whole drawable.
    static void blitFboToScreen(IWindowOpengl& window, Fbo& fbo, float aspect, const RgbaColorf& border,
                                bool linearFilter);

    // Debug lines in the world through the camera: with `grid` the x-z grid, a line every unit
    // from -50 to 50 (every tenth brighter); with `axes` x red, y green, z blue, 5 units long.
    // With `depthTest` the lines are depth-tested (GL_LEQUAL), else drawn over everything; the
    // depth-test state and function before the call are restored.
    static void debugGrid(IWindowOpengl& window, const FrameTimestamp& time, ICamera& camera, bool grid, bool axes,
                          bool depthTest);
    // A line of 0.5 units along each vertex normal of the vertex array's CPU copy, through `model`;
    // nothing when it has no normals. The lines are rebuilt only when the positions or normals
    // differ from the previous call's, so drawing the same array every frame allocates nothing.
    static void debugNormals(IWindowOpengl& window, const FrameTimestamp& time, ICamera& camera, Vao& vao,
                             const Matrix4x4f& model);

    // The layer's programs, for callers drawing with the same shaders (null before create).
    static ShaderProgram* getLinesProgram();
    static ShaderProgram* getBitmapFontProgram();
};

} // namespace Halix
