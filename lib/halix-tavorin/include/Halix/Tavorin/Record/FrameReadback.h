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

// Where a recorded frame is turned into the bytes the writer takes.
enum class RecordFrameConversion : uint8_t
{
    // A shader pass per frame turns the picture over (and for Yuv420 into the colour planes) in a
    // render target of its own, which is then read with a plain copy. Cheap where a GPU draws.
    Gpu = 0,
    // The picture is read as drawn into a pixel buffer and turned over in the copy out; Yuv420 is
    // left to the video writer. Where a software rasteriser draws, every extra pass costs the
    // processor more than the conversion it saves. A software rasteriser copies into the buffer
    // at once, so the copy first waits until the frame is drawn: in queue, where the next frame
    // draws into the same texture (the render thread does not build the next frame while the
    // rasteriser draws this one), else at the next queue, while the next frame is drawn.
    Processor = 1,
};

// Reads rendered frames back without stalling the render thread: each frame goes into one of a
// ring of render targets or pixel buffers (see RecordFrameConversion), guarded by a fence. The
// render thread goes on drawing while the frames in flight are finished; take waits only for the
// oldest one and then copies it out, top row first. Frames leave in the order they were queued,
// each as it was when queued.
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

    // Frames of `size` read as `pixels`, at most `depth` (>= 1) of them in flight. Yuv420 only
    // with Gpu. MemoryAllocationFailedException when the driver refuses a target's storage, and
    // std::bad_alloc when memory runs out; either leaves it not created.
    void create(const Vector2i& size, RecordFramePixels pixels, size_t depth,
                RecordFrameConversion conversion = RecordFrameConversion::Gpu);
    bool isCreated() const { return !slots.empty(); }
    // Releases the GL objects; frames still in flight are dropped. Idempotent.
    void destroy();

    // Starts reading `colour` (a colour texture of the size given to create, origin BottomLeft) as
    // frame `frame`. Not when full. `keptThroughNextFrame`: nothing draws into `colour` until the
    // next queue() (the next frame goes to another texture); the Processor conversion then copies
    // the frame at the next queue() or take(), once its own drawing is done, while the next frame
    // is drawn, instead of waiting for it now.
    void queue(const Texture& colour, uint64_t frame, bool keptThroughNextFrame = false);
    bool isFull() const { return count == slots.size(); }
    bool isEmpty() const { return count == 0; }
    // Waits for the oldest frame in flight, copies it into `image` (made anew only when its size or
    // pixel format differ) and returns its number. Not when empty. std::bad_alloc when `image`
    // cannot be made: the frame is then still the oldest in flight.
    uint64_t take(Image& image);
    // The number of the oldest frame in flight. Not when empty.
    uint64_t getOldestFrame() const;

    // The image a frame of `size` read as `pixels` fills: its resolution and whether it has alpha.
    static Vector2i getImageSize(const Vector2i& size, RecordFramePixels pixels);
    // The conversion that costs least where `renderer` (GL_RENDERER) draws: Processor for Mesa's
    // software rasterisers (llvmpipe, softpipe, swrast), Gpu for everything else.
    static RecordFrameConversion getConversionFor(const char* renderer);
    // GL_RENDERER of the context current on this thread.
    static const char* getRenderer();

private:
    struct Slot
    {
        // Gpu: the converted picture.
        uint32_t target = 0;
        uint32_t framebuffer = 0;
        // Processor: the picture as drawn.
        uint32_t buffer = 0;
        // Processor: the texture still to be copied into `buffer` once `fence` (after its
        // drawing) is passed, or 0 when the copy is queued.
        uint32_t owedTexture = 0;
        void* fence = nullptr;
        uint64_t frame = 0;
    };

    // create's GL objects, once its members are set.
    void createObjects(size_t depth);
    // Waits until the commands before `fence` (a GLsync) are done, then deletes it.
    static void waitFor(void* fence);
    // Processor: waits for the frame's drawing, then copies `slot`'s texture into its buffer and
    // fences the copy.
    void copyIntoBuffer(Slot& slot, uint32_t texture);

    Vector2i size{0, 0};
    RecordFramePixels pixels = RecordFramePixels::Rgb;
    RecordFrameConversion conversion = RecordFrameConversion::Gpu;
    // Processor: holds the frame's texture for reading.
    uint32_t sourceFramebuffer = 0;
    Vector2i targetSize{0, 0};
    std::unique_ptr<ShaderProgram> program;
    int yuvLocation = -1;
    uint32_t vertexArray = 0;
    std::vector<Slot> slots;
    size_t head = 0;
    size_t count = 0;
};

} // namespace Halix
