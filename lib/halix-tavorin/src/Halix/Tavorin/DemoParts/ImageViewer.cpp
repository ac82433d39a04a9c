// "halix.imageviewer": one image file drawn as a textured quad through the part's own camera, with
// keyframed position, size, angle, opacity and texture offset.
#include <Halix/Camera/CameraParam.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2Keyframes.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <utility>

namespace Halix {

namespace {

// Replaced by registerImageViewer before any part is built; the constructor copies it both as
// starting value and as "clear" fallback.
ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
BlendMode defaultBlendMode = BlendMode::Transcluent;
RefScale defaultRefScale = RefScale::ViewportSize_KeepAspectRatio_FitRect;
Vector2f defaultPosition(0.5f, 0.5f);
Align defaultAlign{AlignHorizontal::Center, AlignVertical::Center};
Vector2f defaultRelSize(1.0f, 1.0f);
Vector2f defaultTextureOffset(0.0f, 0.0f);
TextureParametersParam defaultTextureParametersParam;
// The camera at z 9.9 with the near/far range 0.001..10 keeps a quad at z 0 inside the view
// volume: 9.9 lies between 0.001 and 10.
Vector3f defaultCameraPosition(0.0f, 0.0f, 9.9f);
Vector3f defaultCameraTarget(0.0f, 0.0f, 0.0f);
Vector3f defaultCameraDesiredUp(0.0f, 1.0f, 0.0f);
Range<float> defaultCameraNearFarPlane(0.001f, 10.0f);
// Filled by registerImageViewer from the camera defaults above; these Vector3f values feed only
// that call.
CameraParam defaultCameraParam;

// These name helpers exist for toString. A value matching no enumerator falls through to the
// string after the switch.
const char* horizontalName(AlignHorizontal value)
{
    switch (value) {
    case AlignHorizontal::Undefined: return "Undefined";
    case AlignHorizontal::Left: return "Left";
    case AlignHorizontal::Center: return "Center";
    case AlignHorizontal::Right: return "Right";
    }
    return "Unknown value";
}

const char* verticalName(AlignVertical value)
{
    switch (value) {
    case AlignVertical::Undefined: return "Undefined";
    case AlignVertical::Top: return "Top";
    case AlignVertical::Center: return "Center";
    case AlignVertical::Bottom: return "Bottom";
    }
    return "Unknown value";
}

const char* refScaleName(RefScale value)
{
    switch (value) {
    case RefScale::Unset: return "Unset";
    case RefScale::ImageSize: return "ImageSize";
    case RefScale::ImageSize_KeepAspectRatio_FitRect: return "ImageSize_KeepAspectRatio_FitRect";
    case RefScale::ImageSize_KeepAspectRatio_FromX: return "ImageSize_KeepAspectRatio_FromX";
    case RefScale::ImageSize_KeepAspectRatio_FromY: return "ImageSize_KeepAspectRatio_FromY";
    case RefScale::ViewportSize: return "ViewportSize";
    case RefScale::ViewportSize_KeepAspectRatio_FitRect: return "ViewportSize_KeepAspectRatio_FitRect";
    case RefScale::ViewportSize_KeepAspectRatio_FromX: return "ViewportSize_KeepAspectRatio_FromX";
    case RefScale::ViewportSize_KeepAspectRatio_FromY: return "ViewportSize_KeepAspectRatio_FromY";
    case RefScale::NoScale: return "NoScale";
    }
    // The fallback here is lowercase "unset", while the enumerator RefScale::Unset prints as
    // "Unset".
    return "unset";
}

} // namespace

class ImageViewer : public DemoPart {
public:
    // Every member is first set from the file-level defaults, then each present attribute of
    // "params" replaces it.
    ImageViewer(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , cameraParam(defaultCameraParam)
        , blendMode(defaultBlendMode)
        , textureParam(defaultTextureParametersParam)
        , position(defaultPosition)
        , alignFromPosition(defaultAlign)
        , relSize(defaultRelSize)
        , refScale(defaultRefScale)
        , angle(0.0f)
        , alpha(1.0f)
        , textureOffset(defaultTextureOffset)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        cameraParam = CameraParam::parseAttributeAsObject(params, "camera", false, defaultCameraParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        // "texture" is the only attribute read with true, while every other read passes false; its
        // source file name is checked again in create.
        textureParam =
            TextureParametersParam::parseAttributeAsObject(params, "texture", true, defaultTextureParametersParam);
        position = params.readVector2fKeyframes("position", false, Vector2fKeyframes(defaultPosition));
        alignFromPosition = params.readAlign("alignFromPosition", false, defaultAlign);
        relSize = params.readVector2fKeyframes("relSize", false, Vector2fKeyframes(defaultRelSize));
        refScale = params.readRefScale("refScale", false, defaultRefScale);
        angle = params.readFloatKeyframes("angle", false, FloatKeyframes(0.0f));
        alpha = params.readFloatKeyframes("alpha", false, FloatKeyframes(1.0f));
        textureOffset = params.readVector2fKeyframes("textureOffset", false, Vector2fKeyframes(defaultTextureOffset));
    }

    ImageViewer(ImageViewer&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , cameraParam(std::move(other.cameraParam))
        , blendMode(other.blendMode)
        , textureParam(std::move(other.textureParam))
        , position(std::move(other.position))
        , alignFromPosition(other.alignFromPosition)
        , relSize(std::move(other.relSize))
        , refScale(other.refScale)
        , angle(std::move(other.angle))
        , alpha(std::move(other.alpha))
        , textureOffset(std::move(other.textureOffset))
        , created(other.created)
        , texture(std::move(other.texture))
        , camera(std::move(other.camera))
    {
        // The moved-from part no longer counts as created, so its destructor leaves the moved
        // texture alone.
        other.created = false;
    }

    ImageViewer& operator=(const ImageViewer&) = delete;

    // The target's own image is released first: nothing of it outlives the assignment.
    ImageViewer& operator=(ImageViewer&& other)
    {
        if (this != &other) {
            // destroy here releases only the target's texture; the camera is overwritten by the
            // move below.
            ImageViewer::destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            cameraParam = std::move(other.cameraParam);
            blendMode = other.blendMode;
            textureParam = std::move(other.textureParam);
            position = std::move(other.position);
            alignFromPosition = other.alignFromPosition;
            relSize = std::move(other.relSize);
            refScale = other.refScale;
            angle = std::move(other.angle);
            alpha = std::move(other.alpha);
            textureOffset = std::move(other.textureOffset);
            created = other.created;
            texture = std::move(other.texture);
            camera = std::move(other.camera);
            other.created = false;
        }
        return *this;
    }

    ~ImageViewer() override { ImageViewer::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // These settings apply only while the file is loaded; the wrap and filter values from
        // "texture" replace them right after.
        const TextureParameters loading("iChannel0", TexturePixelFormat::Auto, MinFilter::NearestMipmapLinear,
                                        MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
        // The source name is checked before the load, so a missing name is reported under
        // "texture.source" rather than as a file error.
        requireFileName("texture.source", textureParam.source);
        // The source is appended to the textures directory, so it is a path relative to that
        // directory.
        texture.createFromFile(window, paths->pathTextures() + textureParam.source, loading, TexturePixelFormat::Auto,
                               false, AspectRatio());
        texture.setWrapStyle(textureParam.wrapS, textureParam.wrapT);
        texture.setMinFilter(textureParam.minFilter);
        texture.setMagFilter(textureParam.magFilter);
        // The instance string makes each viewer's camera name distinct when several parts are
        // loaded.
        camera.create(&window, UString("Tavorin/ImageViewer/camera.") + getInstanceStr(), false);
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // Puts the camera at the parameters' time-0 values; render overwrites position, target and
        // up on every frame anyway.
        camera.set(cameraParam, 0.0f);
    }

    void destroy() override
    {
        // Only the texture is released here; the guard makes repeated calls and the destructor
        // call harmless.
        if (!created) {
            return;
        }
        texture.destroy();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        const float t = PartRenderState::partTime(timestamp);
        // The keyframe tracks are sampled with a double time, so the float part time is widened
        // once and reused.
        const double td = t;
        camera.setPosition(cameraParam.position.getValueInterpolated(td));
        camera.setTarget(cameraParam.target.getValueInterpolated(td));
        camera.setDesiredUp(cameraParam.desiredUp.getValueInterpolated(td));
        // fovY is read only for perspective, zoom and rotation only for orthographic; any other
        // projection type gets just position, target and up.
        if (cameraParam.projection == ProjectionType::Perspective) {
            camera.setFovY(cameraParam.fovY.getValueInterpolated(td));
        } else if (cameraParam.projection == ProjectionType::Orthographic) {
            camera.setOrthographicZoomLevel(cameraParam.zoom.getValueInterpolated(td));
            camera.setOrthographicRotation(cameraParam.rotation.getValueInterpolated(td));
        }

        // begin applies the part's clear, depth and blend state before the quad is drawn; end
        // undoes it after.
        PartRenderState::begin(clearParam, depthParam, blendMode, t);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        const Vector2f offset = textureOffset.getValueInterpolated(td);
        const float angleNow = angle.getValueInterpolated(td);
        const float alphaNow = alpha.getValueInterpolated(td);
        const Vector2f size = relSize.getValueInterpolated(td);
        const Vector2f anchor = position.getValueInterpolated(td);
        // The anchor is a 2D keyframe value placed at z 0, which the default camera distance of
        // 9.9 keeps in view.
        Render::draw2d(window, camera, texture, Vector3f(anchor.x, anchor.y, 0.0f), alignFromPosition, size, refScale,
                       alphaNow, angleNow, offset, false);

        PartRenderState::end();
        // After end, depth testing with GL_LEQUAL and depth writes are switched on whatever
        // depthParam said, so the following code starts from that state.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    UString toString(const UString& indent) const override
    {
        const UString p1 = indent + "  ";
        const UString p2 = p1 + "  ";
        // With indent "", p1 is two spaces and p2 four, so each parameter line sits four spaces
        // in, inside a "params" block indented by two.
        UString text("{ \n");
        text.append(p1 + "params: {");
        text.append(UString("\n") + p2 + "textureParam=" + textureParam.toString(p2));
        text.append(UString(",\n") + p2 + "clearParam=" + clearParam.toString(p2));
        text.append(UString(",\n") + p2 + "depthParam=" + depthParam.toString(p2));
        text.append(UString(",\n") + p2 + "cameraParam=" + cameraParam.toString(p2));
        text.append(UString(",\n") + p2 + "blendMode=" + Halix::toString(blendMode));
        text.append(UString(",\n") + p2 + "positionKeyframes=" + position.toString(p2));
        text.append(UString(",\n") + p2 + "alignFromPosition=" + horizontalName(alignFromPosition.horizontal) +
                    " | " + verticalName(alignFromPosition.vertical));
        text.append(UString(",\n") + p2 + "relSizeKeyframes=" + relSize.toString(p2));
        text.append(UString(",\n") + p2 + "refScale=" + refScaleName(refScale));
        text.append(UString(",\n") + p2 + "rotationAngleKeyframes=" + angle.toString(p2));
        text.append(UString(",\n") + p2 + "alphaKeyframes=" + alpha.toString(p2));
        text.append(UString(",\n") + p2 + "textureOffsetKeyframes=" + textureOffset.toString(p2));
        text.append(UString(",\n") + p1 + "}");
        text.append(UString(",\n") + p1 + "state: {");
        text.append(UString("\n") + p2 + "created=" + (created ? "true" : "false"));
        text.append(UString(",\n") + p2 + "texture=" + texture.toString(p2));
        text.append(UString(",\n") + p2 + "camera=" + camera.toString(p2));
        text.append(UString(",\n") + indent + "}");
        return text;
    }

    UString toStringDebug(const UString& indent) const override
    {
        // Wraps the same text as toString in an "ImageViewer(...)" frame.
        return UString("ImageViewer(\n") + toString(indent) + "\n)";
    }

private:
    // The keyframe members below are sampled again on every render call; none of them is cached
    // between frames.
    ClearParam clearParam;
    DepthParam depthParam;
    CameraParam cameraParam;
    BlendMode blendMode;
    TextureParametersParam textureParam;
    Vector2fKeyframes position;
    Align alignFromPosition;
    Vector2fKeyframes relSize;
    RefScale refScale;
    FloatKeyframes angle;
    FloatKeyframes alpha;
    Vector2fKeyframes textureOffset;
    bool created = false;
    // Loaded by create and released by destroy; filled only while created is true.
    Texture texture;
    CameraTarget camera;
};

namespace reg_ImageViewer {

bool registerImageViewer()
{
    DemoPartFactory::instance().creators["halix.imageviewer"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new ImageViewer(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    // Orthographic by default, so the 90-degree fovY is read in render only when a demo file
    // switches the projection to perspective.
    defaultCameraParam = CameraParam(CameraType::Target, ProjectionType::Orthographic,
                                     Vector3fKeyframes(defaultCameraPosition), Vector3fKeyframes(defaultCameraTarget),
                                     Vector3fKeyframes(defaultCameraDesiredUp), FloatKeyframes(90.0f),
                                     defaultCameraNearFarPlane, false, FloatKeyframes(1.0f), FloatKeyframes(0.0f),
                                     -1.0f, 1.0f, -1.0f, 1.0f);
    DemoPartReference::instance().meanings["halix.imageviewer"] = {
        "one image as a quad with keyframed position, size, angle, opacity and offset.",
        {
            {"camera", "The part's own camera for the quad (orthographic by default)."},
            {"texture", "The image."},
            {"position", "Where the image sits: a fraction of the view, 0..1 from the top-left corner."},
            {"alignFromPosition", "Which point of the image sits at \"position\"."},
            {"relSize", "The image's size, relative to what \"refScale\" names."},
            {"refScale", "Which size relSize is relative to: the image's or the viewport's, keeping its aspect ratio "
                         "or not (see demo-file.md)."},
            {"angle", "Counter-clockwise turn about the aligned point, in degrees."},
            {"alpha", "Opacity, 0..1 (multiplies the image's own alpha)."},
            {"textureOffset", "Shifts the texture coordinates (scrolls the image inside its quad)."},
        }};
    return true;
}

// Initialising this static runs the registration when the translation unit is loaded, before any
// demo file is read through the factory.
static const bool registered_ImageViewer = registerImageViewer();

} // namespace reg_ImageViewer

} // namespace Halix
