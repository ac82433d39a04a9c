#pragma once

#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>
#include <vector>

namespace Halix {

// "experiments.somelines": fifteen nested diamonds and twenty-five nested cubes around the
// origin, drawn as outlines with the demo's simple-color2d shader pair and no matrices. Of each
// diamond the first 2, 3 or 4 vertices are drawn, changing every half second. Leaves the polygon
// mode at fill and the depth test off. Reads nothing from "params".
class SomeLines : public DemoPart {
public:
    static constexpr int diamondCount = 15;
    static constexpr int cubeCount = 25;

    SomeLines(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
              int priorityOffset);
    SomeLines(SomeLines&& other);
    // Destroys the target's shapes first; the DemoPart base is not touched.
    virtual SomeLines& operator=(SomeLines&& other);
    SomeLines(const SomeLines&) = delete;
    SomeLines& operator=(const SomeLines&) = delete;
    ~SomeLines() override;

    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // Vertices drawn of every diamond at part time `seconds`: 2 + (floor(2 seconds) mod 3).
    static int diamondVertexCount(double seconds);

    const std::vector<Vao>& getDiamonds() const { return diamonds; }
    const std::vector<Vao>& getCubes() const { return cubes; }

private:
    bool created;
    std::vector<Vao> diamonds;
    std::vector<Vao> cubes;
    ShaderProgram program;
};

} // namespace Halix
