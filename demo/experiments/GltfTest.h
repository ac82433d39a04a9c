#pragma once

#include "experiments/FpsCubePart.h"

namespace Halix {

// "experiments.gltftest": a glTF cube spinning about a tilted axis with a test image as its
// diffuse texture, seen by a free-flying camera. Also builds the textured cube and its ten
// positions of the cube scaffolding, of which it draws nothing and uses only the first position.
// Reads nothing from "params".
class GltfTest : public FpsCubePart {
public:
    GltfTest(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    GltfTest(GltfTest&& other);
    virtual GltfTest& operator=(GltfTest&& other);
    ~GltfTest() override;

    void create(IWindowOpengl& window) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
};

} // namespace Halix
