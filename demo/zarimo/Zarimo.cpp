// "zarimo.zarimo": a lit sea. A large grid is displaced by a heightmap material whose relief
// scrolls and jumps every frame, drawn twice (once through each of two such materials) under one
// directional light and two point lights circling the vertical axis, seen by a fixed camera.
#include <Halix/Camera/CameraFps.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand.h>
#include <Halix/Material/PhongMaterialParam.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Range.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include "scenes/SceneLights.h"

#include <epoxy/gl.h>

#include <memory>
#include <utility>

namespace Halix {

namespace {

constexpr const char* component = "Zarimo";

using SeaMaterial = MaterialLightmapsPhong3d_GridHeightmapDisplacement_Rand;

} // namespace

class Zarimo : public DemoPart {
public:
    Zarimo(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , vaoSea("Zarimo::vaoSea")
        , material1(std::make_unique<SeaMaterial>())
        , material2(std::make_unique<SeaMaterial>())
    {
    }

    Zarimo(Zarimo&& other) : DemoPart(std::move(other)) { takeOver(other); }

    virtual Zarimo& operator=(Zarimo&& other)
    {
        if (this != &other) {
            destroy();
            DemoPart::operator=(std::move(other));
            takeOver(other);
        }
        return *this;
    }

    ~Zarimo() override { Zarimo::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == false, "Already created!");
        camera.create(&window, UString("Zarimo/Zarimo/camera.") + getInstanceStr(), false);

        // A create after destroy starts again from the three lights, not from six.
        lights.reset();

        try {
            for (SeaMaterial* material : {material1.get(), material2.get()}) {
                material->create(window, findFile(DemoPaths::Folder::Textures, "zarimo/puu2.png"),
                                 findFile(DemoPaths::Folder::Textures, "zarimo/specular.png"),
                                 findFile(DemoPaths::Folder::Textures, "zarimo/meri-heightmap.png"), 150.0f,
                                 Vector2f(0.04f, 0.0f), 2.0f, PhongMaterialParam::obsidian(), "", "", "");
            }
            VaoGenerator::gridPlane3d(vaoSea, Vector2f(2.0f, 2.0f), Vector2i(512, 256), Vector2f(256.0f, 128.0f),
                                      Vector3f(0.0f, -13.0f, 0.0f), 31, RgbaColorf(1.0f, 0.0f, 0.0f, 1.0f));
        } catch (...) {
            release();
            throw;
        }
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG(component, isCreated() == true, "DemoPart must be created before calling reset()");
        camera.reset(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);
        camera.setPosition(Vector3f(0.0f, 17.0f, 100.0f));
        // Yaw -80 looks along about (0.17, 0, -0.98): over the sea to the y axis the lights circle
        // (yaw -90 looks along -z).
        camera.setOrientation(-80.0f, 0.0f, true);
        camera.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        release();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        material1->update(timestamp);
        material2->update(timestamp);

        lights.orbit(static_cast<double>(timestamp.elapsed.asMicroseconds()) / 1000000.0);

        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);

        Matrix4x4f model = Matrix4x4f::Identity();
        model.translate(Vector3f(0.0f, -2.0f, 0.0f));
        for (SeaMaterial* material : {material1.get(), material2.get()}) {
            material->apply(window, timestamp, camera, lights.directional, lights.point, SceneLights::noSpotLights());
            material->updateModelMatrix(model);
            vaoSea.render();
        }

        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_TEST);
    }

private:
    // Reverse order of creation: the second material's textures go back to the manager first.
    void release()
    {
        material2->destroy();
        material1->destroy();
        vaoSea.destroy();
        camera.destroy();
    }

    void takeOver(Zarimo& other)
    {
        created = std::exchange(other.created, false);
        camera = std::move(other.camera);
        lights = std::exchange(other.lights, SceneLights());
        vaoSea = std::move(other.vaoSea);
        // The source keeps fresh, empty materials so that it stays usable.
        material1 = std::exchange(other.material1, std::make_unique<SeaMaterial>());
        material2 = std::exchange(other.material2, std::make_unique<SeaMaterial>());
    }

    bool created = false;
    CameraFps camera;
    SceneLights lights;
    Vao vaoSea;
    // Materials cannot be moved; the part moves by handing the objects over.
    std::unique_ptr<SeaMaterial> material1;
    std::unique_ptr<SeaMaterial> material2;
};

namespace reg_Zarimo {

bool registerZarimo()
{
    DemoPartFactory::instance().creators["zarimo.zarimo"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Zarimo(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["zarimo.zarimo"] = {
        "a lit sea of heightmap-displaced grids under circling lights.", {}};
    DemoPartReference::instance().files["zarimo.zarimo"] =
        "Files it reads: textures `zarimo/puu2.png`, `zarimo/specular.png`, `zarimo/meri-heightmap.png`.";
    return true;
}

static const bool registered_Zarimo = registerZarimo();

} // namespace reg_Zarimo

} // namespace Halix
