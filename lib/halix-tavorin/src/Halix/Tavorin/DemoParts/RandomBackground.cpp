// "halix.randombackground": one image picked at random from a folder of the demo's textures when
// the part is created, drawn over the whole view on every frame.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/ImageDecoder.h>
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
#include <Halix/System/UsableCores.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/FileMember.h>

#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <thread>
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
        const std::size_t picked = pictures.size() == 1 ? 0 : static_cast<std::size_t>(std::rand()) % pictures.size();
        // Pictures in the order a check tells them: the pick first, then the folder's from there.
        std::rotate(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(picked), pictures.end());
        try {
            if (DemoFileCheck::isRunning()) {
                createCheckingEveryPicture(window, pictures);
            } else {
                // A play or a recording reads the picture it shows and no other: one it does not
                // pick changes none of its frames.
                sourceMember.use([&] { createTexture(window, pictures.front()); });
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
    void createTexture(IWindowOpengl& window, const UString& picture)
    {
        const TextureParameters loading("texture", TexturePixelFormat::Auto, MinFilter::NearestMipmapLinear,
                                        MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
        Texture made;
        made.createFromFile(window, picture, loading, TexturePixelFormat::Auto, false, AspectRatio());
        texture = std::move(made);
    }

    // A check finds a picture that cannot be read whichever is picked: every picture of the folder
    // is verified (decoded on the processors the program may use, none kept or uploaded) while the
    // pick is made into the texture. Each that fails is a mistake; when the pick is one, the first
    // that reads is shown.
    void createCheckingEveryPicture(IWindowOpengl& window, const std::vector<UString>& pictures)
    {
        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        const int side = maxSide > 0 ? maxSide : 1;
        // [0] is the pick: its texture is made here, the others are decoded by whichever thread
        // comes to them first.
        std::vector<char> decoded(pictures.size(), 0);
        std::atomic<std::size_t> next{1};
        const auto decodeRest = [&] {
            for (std::size_t i = next++; i < pictures.size(); i = next++) {
                try {
                    ImageDecoder::verify(pictures[i], side);
                    decoded[i] = 1;
                } catch (...) {
                    // Decoded again below, alone, to report why.
                }
            }
        };
        // Joined however this ends (an error other than a mistake leaves at once): the helpers
        // take no more pictures and finish the one in hand.
        struct Helpers
        {
            std::atomic<std::size_t>& next;
            std::size_t end;
            std::vector<std::thread> threads;
            ~Helpers()
            {
                next = end;
                for (std::thread& thread : threads) {
                    thread.join();
                }
            }
        } helpers{next, pictures.size(), {}};
        const std::size_t wanted =
            std::min<std::size_t>({static_cast<std::size_t>(UsableCores::get() - 1), pictures.size() - 1, 7});
        try {
            while (helpers.threads.size() < wanted) {
                helpers.threads.emplace_back(decodeRest);
            }
        } catch (...) {
            // No more threads: the ones started and this one decode them.
        }
        DemoFileCheck::attempt([&] { sourceMember.use([&] { createTexture(window, pictures.front()); }); });
        decodeRest();
        for (std::thread& helper : helpers.threads) {
            helper.join();
        }
        helpers.threads.clear();
        // Those that failed beside others (which may have held the memory or the decoder's budget
        // they needed) are decoded once more on their own: the reason is this decode's.
        for (std::size_t i = 1; i < pictures.size(); ++i) {
            if (!decoded[i]) {
                DemoFileCheck::attempt([&] {
                    sourceMember.use([&] {
                        ImageDecoder::verify(pictures[i], side);
                        decoded[i] = 1;
                    });
                });
            }
        }
        for (std::size_t i = 1; i < pictures.size() && !texture.isCreated(); ++i) {
            if (decoded[i]) {
                DemoFileCheck::attempt([&] { sourceMember.use([&] { createTexture(window, pictures[i]); }); });
            }
        }
    }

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
        "one image picked at random from a textures folder, over the whole view. A play or a recording "
        "reads the picture it picks; a check reads every picture the folder offers: one that cannot be is "
        "a mistake, whichever is picked.",
        {
            {"sourcePath",
             "The folder, inside the textures folder, whose images are picked from (\"\": the textures folder)."},
        }};
    return true;
}

static const bool registered_RandomBackground = registerRandomBackground();

} // namespace reg_RandomBackground

} // namespace Halix
