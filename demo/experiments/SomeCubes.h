#pragma once

#include "experiments/FpsCubePart.h"

namespace Halix {

// "experiments.somecubes": the scaffolding's textured cube drawn at its ten positions, all
// spinning about a tilted axis, seen by a free-flying camera. Reads nothing from "params".
class SomeCubes : public FpsCubePart {
public:
    SomeCubes(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    SomeCubes(SomeCubes&& other);
    virtual SomeCubes& operator=(SomeCubes&& other);
    ~SomeCubes() override;

    void create(IWindowOpengl& window) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
};

} // namespace Halix
