#pragma once

#include "experiments/FpsCubePart.h"

#include <Halix/Sprite/Sprite3d.h>

#include <vector>

namespace Halix {

// "corvodrift.tunnel": a pink screen with fifty textured sprites scattered at random, a tunnel of
// ten rings of fifty tiny turning quads whose radii shrink over a five-second cycle, and ten
// spinning textured cubes with the textured mesh beside them, seen by a free-flying camera whose
// orientation wobbles every frame. Reads nothing from "params".
class Tunnel : public FpsCubePart {
public:
    static constexpr int spriteCount = 50;
    static constexpr int ringCount = 10;
    static constexpr int ringItemCount = 50;
    // The part's picture, directly in the textures folder.
    static constexpr const char* imageFile = "tunnel.png";

    Tunnel(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    // The sprites are pointed at the target's own texture.
    Tunnel(Tunnel&& other);
    // Destroys the target's resources first; the DemoPart base is not touched.
    virtual Tunnel& operator=(Tunnel&& other);
    ~Tunnel() override;

    // Draws six rand() values per sprite (the generator is not seeded here).
    void create(IWindowOpengl& window) override;
    void destroy() override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // Radius of ring `ring` at part time `seconds`: 0.005 - 0.001 ring, less 0.001 per second of
    // the five-second cycle; negative radii mirror the ring through the centre.
    static float ringRadius(int ring, float seconds);

    const std::vector<Sprite3d>& getSprites() const { return sprites; }

protected:
    void releaseResources() override;

private:
    std::vector<Sprite3d> sprites;
};

} // namespace Halix
