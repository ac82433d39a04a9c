// "halix.heightmap": builds a grid plane and a heightmap-displaced lightmap material from three
// pictures of the program's own; on screen it clears and sets the depth and blend state, drawing
// nothing else.
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/PhongMaterialParam.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "PartRenderState.h"

#include <epoxy/gl.h>

#include <memory>
#include <utility>

namespace Halix {

namespace {

ClearParam defaultClearParam;
DepthParam defaultDepthParam(true, true);
BlendMode defaultBlendMode = BlendMode::Transcluent;

} // namespace

class Heightmap : public DemoPart {
public:
    Heightmap(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
        , grid("Tavorin/Heightmap")
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        unitSize = params.readVector2f("unitSize", false, Vector2f(1.0f, 1.0f));
        gridSize = params.readVector2i("gridSize", false, Vector2i(10, 10));
        // The grid's own bounds, refused here with the member's path rather than at create.
        // A check reads on with the default count, so that create does not report the grid again.
        for (const auto& [member, cells] : {std::pair<const char*, int*>{"x", &gridSize.x}, {"y", &gridSize.y}}) {
            if (*cells < 1 || *cells > 4096) {
                DemoFileCheck::reportInvalidValue(params.currentPath + ".gridSize", member, *cells,
                                                  "from 1 to 4096 cells", params.fileName);
                *cells = 10;
            }
        }
        offsetPosition = params.readVector3f("offsetPosition", false, Vector3f(0.0f, 0.0f, 0.0f));
    }

    Heightmap(Heightmap&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , unitSize(other.unitSize)
        , gridSize(other.gridSize)
        , offsetPosition(other.offsetPosition)
        , created(other.created)
        , grid(std::move(other.grid))
        , material(std::move(other.material))
    {
        other.created = false;
    }

    // The target's own material and grid are released first.
    Heightmap& operator=(Heightmap&& other)
    {
        if (this != &other) {
            Heightmap::destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            unitSize = other.unitSize;
            gridSize = other.gridSize;
            offsetPosition = other.offsetPosition;
            created = other.created;
            grid = std::move(other.grid);
            material = std::move(other.material);
            other.created = false;
        }
        return *this;
    }

    ~Heightmap() override { Heightmap::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        const PhongMaterialParam gold = PhongMaterialParam::gold();
        // The part's own pictures, which the demo file does not name: the program brings them.
        const UString heightmapPath = paths->pathEngineTexture("heightmaps/dunes.png");
        const UString specularPath = paths->pathEngineTexture("sand-specular.png");
        const UString diffusePath = paths->pathEngineTexture("QuennetPyramid/sandstone256.jpg");
        // The material is created for every create; a failure part-way leaves nothing behind.
        auto next = std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement>();
        next->create(window, diffusePath, specularPath, heightmapPath, 50.0f, gold, "", "", "");
        VaoGenerator::gridPlane3d(grid, unitSize, gridSize,
                                  Vector2f(static_cast<float>(gridSize.x) * 0.5f, static_cast<float>(gridSize.y) * 0.5f),
                                  offsetPosition, 31, RgbaColorf(1.0f, 0.0f, 0.0f, 1.0f));
        material = std::move(next);
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        material.reset();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl&, const FrameTimestamp& timestamp) override
    {
        PartRenderState::begin(clearParam, depthParam, blendMode, PartRenderState::partTime(timestamp));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        PartRenderState::end();
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    Vector2f unitSize;
    Vector2i gridSize;
    Vector3f offsetPosition;
    bool created = false;
    // Built by create and kept until the part is deleted (a later create refills it).
    Vao grid;
    // Owned from create to destroy; the destructor of the material releases its textures.
    std::unique_ptr<MaterialLightmapsPhong3d_GridHeightmapDisplacement> material;
};

namespace reg_Heightmap {

bool registerHeightmap()
{
    DemoPartFactory::instance().creators["halix.heightmap"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Heightmap(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    DemoPartReference::instance().meanings["halix.heightmap"] = {
        "builds a heightmap-displaced grid and its material; on screen only its clear.",
        {
            {"unitSize", "Size of one grid cell."},
            {"gridSize", "Cells along x and y, each 1..4096."},
            {"offsetPosition", "Where the grid's corner lies."},
        }};
    DemoPartReference::instance().files["halix.heightmap"] =
        "Files it reads: textures `heightmaps/dunes.png`, `sand-specular.png`, "
        "`QuennetPyramid/sandstone256.jpg`.";
    return true;
}

static const bool registered_Heightmap = registerHeightmap();

} // namespace reg_Heightmap

} // namespace Halix
