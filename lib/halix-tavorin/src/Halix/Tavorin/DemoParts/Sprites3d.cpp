// "halix.sprites3d": textured sprites in 3D space through the part's own camera, each with its
// own blend mode and keyframed position, size, rotation, opacity and animation, drawn in the
// order of the "sprites3d" array.
#include <Halix/Camera/CameraParam.h>
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Param/Sprite3dParam.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Sprite/Sprite3d.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include "PartRenderState.h"

#include <utility>
#include <vector>

namespace Halix {

namespace {

ClearParam defaultClearParam;
DepthParam defaultDepthParam(true, true);
// With the default camera at z 9.9 looking at the origin and near/far planes of 0.001 and 10, the
// view reaches just past the origin.
Vector3f defaultCameraPosition(0.0f, 0.0f, 9.9f);
Vector3f defaultCameraTarget(0.0f, 0.0f, 0.0f);
Vector3f defaultCameraDesiredUp(0.0f, 1.0f, 0.0f);
Range<float> defaultCameraNearFarPlane(0.001f, 10.0f);
// Default-constructed here; registerSprites3d assigns the real default.
CameraParam defaultCameraParam;

} // namespace

class Sprites3d : public DemoPart
{
public:
    Sprites3d(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , cameraParam(defaultCameraParam)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        cameraParam = CameraParam::parseObject(params.getAttribute("camera", false), defaultCameraParam);
        // The only attribute read as required: the sprite list.
        sprite3dParam = Sprite3dParam::parseAttributeAsArray(params, "sprites3d", true);
    }

    Sprites3d(Sprites3d&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , cameraParam(std::move(other.cameraParam))
        , sprite3dParam(std::move(other.sprite3dParam))
        , created(other.created)
        , window(other.window)
        , camera(std::move(other.camera))
        , textures(std::move(other.textures))
        , sprites(std::move(other.sprites))
    {
        // The moved vectors are cleared so they are certainly empty rather than in an unspecified
        // state. With window null, the source holds nothing it could release.
        other.created = false;
        other.window = nullptr;
        other.textures.clear();
        other.sprites.clear();
    }

    // Releases this part's own sprites, textures and camera first; the base part stays.
    Sprites3d& operator=(Sprites3d&& other)
    {
        // Without this guard, a self-move would release every sprite and texture and then move the
        // empty lists onto itself.
        if (this != &other) {
            destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            cameraParam = std::move(other.cameraParam);
            sprite3dParam = std::move(other.sprite3dParam);
            created = other.created;
            window = other.window;
            camera = std::move(other.camera);
            textures = std::move(other.textures);
            sprites = std::move(other.sprites);
            other.created = false;
            other.window = nullptr;
            other.textures.clear();
            other.sprites.clear();
        }
        return *this;
    }

    ~Sprites3d() override { Sprites3d::destroy(); }

    // A texture that cannot be loaded (no fallback texture) releases what was loaded before and
    // the camera, and the error passes on.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // The window is stored before anything can throw, so releaseAll in the catch can reach its
        // resource manager.
        this->window = &window;
        camera.create(&window, UString("halix-tavorin/Sprites3d/camera.") + getInstanceStr(), false);
        ResourceManager& resources = window.getResourceManager();
        try {
            // Both lists are sized up front. Index i of textures, sprites and sprite3dParam always
            // refers to the same sprite.
            textures.reserve(sprite3dParam.size());
            sprites.reserve(sprite3dParam.size());
            for (std::size_t i = 0; i < sprite3dParam.size(); ++i) {
                const Sprite3dParam& p = sprite3dParam[i];
                const TextureParameters parameters(p.texture);
                // The attribute path used in messages, e.g. "sprites3d[2].texture.source" for i =
                // 2.
                const UString member = UString("sprites3d[") + std::to_string(i).c_str() + "].texture.source";
                // An empty source falls back only when the manager has a default texture.
                // Otherwise the empty name goes to requireFileName.
                if (p.texture.source.isEmpty() && resources.getDefaultTexture() != nullptr) {
                    // Drawn with the fallback texture, as a picture that cannot be loaded.
                    LOG_ERROR("halix-tavorin", emptyFileNameText(member) << " The fallback texture is drawn. ["
                                                                         << settings->fileName << "]");
                    // The fallback texture enters the list like a loaded one, so releaseAll hands
                    // it back to the manager as well.
                    textures.push_back(resources.getDefaultTexture());
                } else {
                    requireFileName(member, p.texture.source);
                    textures.push_back(resources.loadTexture(paths->pathTextures() + p.texture.source, parameters));
                }
                Sprite3d sprite;
                // Built on the texture just pushed, the one for this index.
                sprite.createFromTexture(textures.back());
                if (!p.animations.empty()) {
                    sprite.setAnimationsFromTexture(p.animations);
                    // The starting animation is the index keyframes' value at time 0. A sprite
                    // without animations keeps whatever createFromTexture set.
                    sprite.setCurrentAnimationIndex(p.animationIndex.getValueInterpolated(0.0));
                }
                sprites.push_back(sprite);
            }
        } catch (...) {
            // Undoes whatever was done before the failure: the sprites and textures pushed so far,
            // and the camera.
            releaseAll();
            throw;
        }
        created = true;
        // reset runs only after created is set, because it asserts isCreated().
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // Puts the camera at the camera keyframes' values at time 0.
        camera.set(cameraParam, 0.0f);
        // This relies on create having made exactly one sprite per sprite3dParam entry.
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i].setRelOffset(sprite3dParam[i].relOffset);
            sprites[i].setRefScale(sprite3dParam[i].refScale);
        }
    }

    // Empties the texture and sprite lists, so a later create starts clean.
    void destroy() override
    {
        if (!created) {
            return;
        }
        releaseAll();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        const float t = PartRenderState::partTime(timestamp);
        camera.setPosition(cameraParam.position.getValueInterpolated(t));
        camera.setTarget(cameraParam.target.getValueInterpolated(t));
        camera.setDesiredUp(cameraParam.desiredUp.getValueInterpolated(t));
        // Only perspective and orthographic projections have keyframes of their own. Any other
        // projection type gets only position, target and up.
        if (cameraParam.projection == ProjectionType::Perspective) {
            camera.setFovY(cameraParam.fovY.getValueInterpolated(t));
        } else if (cameraParam.projection == ProjectionType::Orthographic) {
            camera.setOrthographicZoomLevel(cameraParam.zoom.getValueInterpolated(t));
            camera.setOrthographicRotation(cameraParam.rotation.getValueInterpolated(t));
        }
        // All sprite state is recomputed from keyframes at part time before anything is drawn.
        for (size_t i = 0; i < sprites.size(); ++i) {
            const Sprite3dParam& p = sprite3dParam[i];
            Sprite3d& sprite = sprites[i];
            sprite.setPosition(p.position.getValueInterpolated(t));
            sprite.setRelSize(p.relSize.getValueInterpolated(t));
            sprite.setYaw(p.yaw.getValueInterpolated(t));
            sprite.setPitch(p.pitch.getValueInterpolated(t));
            sprite.setRoll(p.roll.getValueInterpolated(t));
            sprite.setAlpha(p.alpha.getValueInterpolated(t));
            sprite.setCurrentAnimationIndex(p.animationIndex.getValueInterpolated(t));
        }

        // Clear and depth state only: each sprite brings its own blend mode.
        Render::clearScreen(clearParam.flag, clearParam.color.getValueInterpolated(t));
        if (depthParam.depthTest) {
            // With GL_LEQUAL, a fragment at the same depth as one already drawn still passes, so a
            // later sprite at an equal depth is not hidden.
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(depthParam.depthWrite ? GL_TRUE : GL_FALSE);
        // Sprites are drawn in array order. With blending, later sprites are blended over earlier
        // ones.
        for (size_t i = 0; i < sprites.size(); ++i) {
            Opengl::blend(sprite3dParam[i].blend);
            sprites[i].render(window, timestamp, camera);
        }
        PartRenderState::end();
    }

    UString toString(const UString& indent) const override
    {
        const UString p1 = indent + "  ";
        const UString p2 = p1 + "  ";
        const UString p3 = p2 + "  ";
        UString s("{ \n");
        s.append(p1 + "params: {");
        s.append(",\n" + p2 + "clearParam=" + clearParam.toString(p2));
        s.append(",\n" + p2 + "cameraParam=" + cameraParam.toString(p2));
        s.append(",\n" + p2 + "sprite3dParam=[");
        for (size_t i = 0; i < sprite3dParam.size(); ++i) {
            // The first entry follows a bare newline and later ones a comma and newline, so the
            // list has no leading comma.
            s.append((i > 0 ? UString(",\n") : UString("\n")) + p3 + sprite3dParam[i].toString(p3));
        }
        s.append("]");
        s.append(",\n" + p1 + "}");
        s.append(",\n" + p1 + "state: {");
        s.append("\n" + p2 + "created=" + (created ? "true" : "false"));
        s.append(",\n" + p2 + "camera=" + camera.toString(p2));
        s.append(",\n" + p2 + "textures=[");
        for (size_t i = 0; i < textures.size(); ++i) {
            // An entry is printed as "null" when its texture pointer is null.
            s.append((i > 0 ? UString(",\n") : UString("\n")) + p3 +
                     (textures[i] != nullptr ? textures[i]->toString(p3) : UString("null")));
        }
        s.append("]");
        s.append(",\n" + p2 + "sprites=[");
        for (size_t i = 0; i < sprites.size(); ++i) {
            s.append((i > 0 ? UString(",\n") : UString("\n")) + p3 + sprites[i].toString(p3));
        }
        s.append("]");
        s.append(",\n" + indent + "}");
        return s;
    }

    UString toStringDebug(const UString& indent) const override
    {
        // Wraps the same text as toString in a "Sprites3d(" ... ")" frame.
        return UString("Sprites3d(\n") + toString(indent) + "\n)";
    }

private:
    // Sprites destroyed, textures handed back to the window's resource manager, camera destroyed,
    // both lists emptied.
    void releaseAll()
    {
        // The sprites, which were made from the textures, are destroyed before the textures go
        // back to the manager.
        for (Sprite3d& sprite : sprites) {
            sprite.destroy();
        }
        // Without a window (create never ran, or the part was moved from), no textures are
        // released, but the lists are still emptied below.
        if (window != nullptr) {
            ResourceManager& resources = window->getResourceManager();
            for (Texture* texture : textures) {
                resources.releaseTexture(texture);
            }
        }
        camera.destroy();
        sprites.clear();
        textures.clear();
    }

    ClearParam clearParam;
    DepthParam depthParam;
    CameraParam cameraParam;
    // One entry per sprite, parsed from the "sprites3d" array and kept in its order.
    std::vector<Sprite3dParam> sprite3dParam;
    bool created = false;
    // The window given to create (not owned): its resource manager holds the textures.
    IWindowOpengl* window = nullptr;
    CameraTarget camera;
    // Borrowed from the resource manager, one per sprite.
    std::vector<Texture*> textures;
    std::vector<Sprite3d> sprites;
};

namespace reg_Sprites3d {

// Runs during static initialization through registered_Sprites3d. It stores the creator, resets
// the defaults and writes the reference text. The creator returns a new object its caller owns.
bool registerSprites3d()
{
    DemoPartFactory::instance().creators["halix.sprites3d"] = [](const DemoPaths* paths, const JsonPath& partJson,
                                                                 int jsonOrder, double startOffset,
                                                                 int priorityOffset) -> DemoPart* {
        return new Sprites3d(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    defaultDepthParam = DepthParam(true, true);
    defaultCameraPosition = Vector3f(0.0f, 0.0f, 9.9f);
    defaultCameraTarget = Vector3f(0.0f, 0.0f, 0.0f);
    defaultCameraDesiredUp = Vector3f(0.0f, 1.0f, 0.0f);
    defaultCameraNearFarPlane = Range<float>(0.001f, 10.0f);
    // The vectors are wrapped here from the values assigned just above, so those assignments must
    // come first.
    defaultCameraParam = CameraParam(
        CameraType::Target, ProjectionType::Perspective, Vector3fKeyframes(defaultCameraPosition),
        Vector3fKeyframes(defaultCameraTarget), Vector3fKeyframes(defaultCameraDesiredUp), FloatKeyframes(90.0f),
        defaultCameraNearFarPlane, false, FloatKeyframes(1.0f), FloatKeyframes(0.0f), -1.0f, 1.0f, -1.0f, 1.0f);
    DemoPartReference::instance().meanings["halix.sprites3d"] = {
        "textured, animated sprites in 3D space, each with its own blend mode.",
        {
            {"camera", "The part's own camera for the sprites."},
            {"sprites3d", "The sprites, drawn in this order."},
            {"sprites3d[]", "One sprite."},
            {"sprites3d[].texture", "The sprite's image."},
            {"sprites3d[].alpha", "Opacity, 0..1."},
            {"sprites3d[].position", "Where the sprite stands (world units)."},
            {"sprites3d[].relSize", "The sprite's size, relative to what \"refScale\" names."},
            {"sprites3d[].refScale", "Which size relSize is relative to: the image's or the viewport's, keeping its "
                                     "aspect ratio or not (see demo-file.md)."},
            {"sprites3d[].yaw", "Turn about y, degrees."},
            {"sprites3d[].pitch", "Turn about x, degrees."},
            {"sprites3d[].roll", "Turn about z, degrees."},
            {"sprites3d[].relOffset", "Shift of the sprite from its position, relative to its size."},
            {"sprites3d[].animationIndex", "Which of the sprite's animations plays."},
        }};
    return true;
}

// Defined after the defaults, so it is initialized after them and its assignments are not
// overwritten.
static const bool registered_Sprites3d = registerSprites3d();

} // namespace reg_Sprites3d

} // namespace Halix
