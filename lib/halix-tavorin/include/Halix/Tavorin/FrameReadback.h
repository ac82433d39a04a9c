#pragma once

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

class ShaderProgram;
class Texture;

// The bytes a recorded frame is read back as.
enum class RecordFramePixels : uint8_t
{
    // 3 or 4 bytes a pixel, top row first.
    Rgb = 0,
    Rgba = 1,
    // H.264's yuv420p, BT.709 limited range: the Y plane (width x height), then the U and the V
    // plane (width / 2 x height / 2 each), rows top first, packed without padding; 1.5 bytes a pixel.
    // Width and height must be even. The bytes travel in an RGB Image of width / 2 x height, which
    // holds exactly that many; its pixels mean nothing.
    Yuv420 = 2,
};

// Reads rendered frames back without stalling the render thread: each frame is converted into
// its pixels on the GPU (upside down, so the rows come top first; for Yuv420 also into the colour
// planes) in one of a ring of render targets, guarded by a fence. The render thread goes on
// drawing while the frames in flight are finished; take waits only for the oldest one and then
// copies it out. (A pixel-buffer download would cost Mesa's software rasteriser a shader pass per
// pixel on top; a finished target is read with a plain copy.) Frames leave in the order they were
// queued, each as it was when queued.
//
// All calls on the thread whose OpenGL context was current at create. The per-frame calls (queue,
// take) allocate nothing once each target image has its size; GL state they touch is restored.
class HALIX_TAVORIN_API FrameReadback
{
public:
    FrameReadback();
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Frames of `size` read as `pixels`, at most `depth` (>= 1) of them in flight.
    void create(const Vector2i& size, RecordFramePixels pixels, size_t depth);
    bool isCreated() const { return program != nullptr; }
    // Releases the GL objects; frames still in flight are dropped. Idempotent.
    void destroy();

    // Starts reading `colour` (a colour texture of the size given to create, origin BottomLeft) as
    // frame `frame`. Not when full.
    void queue(const Texture& colour, uint64_t frame);
    bool isFull() const { return count == slots.size(); }
    bool isEmpty() const { return count == 0; }
    // Waits for the oldest frame in flight, copies it into `image` (made anew only when its size or
    // pixel format differ) and returns its number. Not when empty.
    uint64_t take(Image& image);

    // The image a frame of `size` read as `pixels` fills: its resolution and whether it has alpha.
    static Vector2i getImageSize(const Vector2i& size, RecordFramePixels pixels);

private:
    struct Slot
    {
        // The converted picture.
        uint32_t target = 0;
        uint32_t framebuffer = 0;
        void* fence = nullptr;
        uint64_t frame = 0;
    };

    Vector2i size{0, 0};
    RecordFramePixels pixels = RecordFramePixels::Rgb;
    Vector2i targetSize{0, 0};
    std::unique_ptr<ShaderProgram> program;
    int yuvLocation = -1;
    uint32_t vertexArray = 0;
    std::vector<Slot> slots;
    size_t head = 0;
    size_t count = 0;
};

} // namespace Halix
