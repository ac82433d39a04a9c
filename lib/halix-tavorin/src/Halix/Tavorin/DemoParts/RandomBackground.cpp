// "halix.randombackground": one image picked at random from a folder of the demo's textures when
// the part is created, drawn over the whole view on every frame.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/FileMember.h>

#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace Halix {

namespace {

ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
BlendMode defaultBlendMode = BlendMode::None;

} // namespace

class RandomBackground : public DemoPart {
public:
    RandomBackground(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                     int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        sourcePath = File::addSlashToPathIfNeeded(params.readString("sourcePath", false, ""));
        sourceMember = FileMember(params.currentPath + ".sourcePath", params.fileName);
    }

    RandomBackground(RandomBackground&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , sourcePath(std::move(other.sourcePath))
        , sourceMember(std::move(other.sourceMember))
        , created(other.created)
        , texture(std::move(other.texture))
        , camera(std::move(other.camera))
    {
        other.created = false;
    }

    // The target's own image and camera are released first.
    RandomBackground& operator=(RandomBackground&& other)
    {
        if (this != &other) {
            RandomBackground::destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            sourcePath = std::move(other.sourcePath);
            sourceMember = std::move(other.sourceMember);
            created = other.created;
            texture = std::move(other.texture);
            camera = std::move(other.camera);
            other.created = false;
        }
        return *this;
    }

    ~RandomBackground() override { RandomBackground::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        const UString folder = paths->pathTextures() + sourcePath;
        // A folder that is missing, empty or without pictures is told with the member naming it.
        std::vector<UString> names;
        sourceMember.use([&] {
            names = File::ls(folder, true, false, false);
            if (names.empty()) {
                throw FileNotFoundException("halix-tavorin", "Cannot find any files in the given path",
                                            __PRETTY_FUNCTION__, __FILE__, __LINE__, folder.c_str());
            }
        });
        std::vector<UString> pictures;
        for (const UString& name : names) {
            if (Texture::isSupportedByFileExtension(folder + name)) {
                pictures.push_back(folder + name);
            }
        }
        if (pictures.empty()) {
            sourceMember.use([&] {
                throw FileNotFoundException("halix-tavorin", "Cannot find any supported files in the given path",
                                            __PRETTY_FUNCTION__, __FILE__, __LINE__, folder.c_str());
            });
        }
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        const std::size_t count = pictures.size();
        const std::size_t picked = count == 1 ? 0 : static_cast<std::size_t>(std::rand()) % count;
        // Every picture the folder offers is read, whichever is picked: one that cannot be is a
        // mistake of every run (a check lists each), not of the runs that happen to pick it.
        const TextureParameters loading("texture", TexturePixelFormat::Auto, MinFilter::NearestMipmapLinear,
                                        MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
        try {
            for (std::size_t i = 0; i < count; ++i) {
                const UString& picture = pictures[(picked + i) % count];
                Texture candidate;
                DemoFileCheck::attempt([&] {
                    sourceMember.use([&] {
                        candidate.createFromFile(window, picture, loading, TexturePixelFormat::Auto, false,
                                                 AspectRatio());
                    });
                });
                // The pick, or in a check whose pick failed the next that loads.
                if (candidate.isCreated() && !texture.isCreated()) {
                    texture = std::move(candidate);
                }
            }
        } catch (...) {
            // A failed create leaves nothing behind.
            texture.destroy();
            throw;
        }
        if (texture.isCreated()) {
            texture.setWrapStyle(WrapStyle::ClampToEdge, WrapStyle::ClampToEdge);
            texture.setMinFilter(MinFilter::Linear);
            texture.setMagFilter(MagFilter::Linear);
        }
        camera.create(&window, UString("Tavorin/RandomBackground/camera.") + getInstanceStr(), false);
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        camera.reset(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
        camera.setProjectionOrthographic(Range<float>(0.001f, 10.0f));
        camera.setTarget(Vector3f(0.0f, 0.0f, 0.0f));
        camera.setPosition(Vector3f(0.0f, 0.0f, 9.9f));
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        camera.destroy();
        texture.destroy();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        PartRenderState::begin(clearParam, depthParam, blendMode, PartRenderState::partTime(timestamp));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        Render::draw2d(window, camera, texture, Vector3f(0.5f, 0.5f, 0.0f),
                       Align{AlignHorizontal::Center, AlignVertical::Center}, Vector2f(1.0f, 1.0f),
                       RefScale::ViewportSize_KeepAspectRatio_FitRect, 1.0f, 0.0f, Vector2f(0.0f, 0.0f), false);
        PartRenderState::end();
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    // Below the textures folder; ends in a slash unless empty (the textures folder itself).
    UString sourcePath;
    // Named by the error of a picture in the folder that cannot be read.
    FileMember sourceMember;
    bool created = false;
    Texture texture;
    CameraTarget camera;
};

namespace reg_RandomBackground {

bool registerRandomBackground()
{
    DemoPartFactory::instance().creators["halix.randombackground"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new RandomBackground(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    DemoPartReference::instance().meanings["halix.randombackground"] = {
        "one image picked at random from a textures folder, over the whole view. Every picture the folder "
        "offers is read when the part is made: one that cannot be is a mistake, whichever is picked.",
        {
            {"sourcePath",
             "The folder, inside the textures folder, whose images are picked from (\"\": the textures folder)."},
        }};
    return true;
}

static const bool registered_RandomBackground = registerRandomBackground();

} // namespace reg_RandomBackground

} // namespace Halix
