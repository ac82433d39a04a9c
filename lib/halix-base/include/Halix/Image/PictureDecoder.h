#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/FileReader.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Halix {

// The system's one decoder of picture files (PNG through libspng, JPEG through libjpeg-turbo, BMP,
// GIF, TGA, PSD, PIC, PNM and HDR through stb_image): Image::createFromFile and the graphics layer's
// ImageDecoder (textures, the images of model files) both decode here, so every picture passes the
// same checks before a pixel is decoded:
//   - each side within 1..maxSide;
//   - plausibility: the pixels the header declares must fit what a file of this size can hold in
//     its format at the format's largest expansion (deflate 1032:1 for PNG, LZW for GIF, run
//     lengths for TGA, PSD, PIC and HDR, one bit per 8x8 block for JPEG, every byte for BMP and PNM),
//     so a header of a few bytes cannot ask for gigabytes;
//   - a budget of pixelBudget pixels for the decoded pictures alive at once (the pixels of every
//     Picture not yet released, across threads); a single picture is at most that.
// Keeps no other state between calls.
class HALIX_BASE_API PictureDecoder {
public:
    // 256 megapixels (2^28): one 16384 x 16384 picture, or 1 GB of RGBA.
    static constexpr int64_t pixelBudget = int64_t(1) << 28;

    // Frees decoded pixels and gives them back to the budget.
    struct HALIX_BASE_API PixelRelease {
        // No member initialiser: the deleter must be default-constructible inside this class.
        PixelRelease() : pixels(0) {}
        explicit PixelRelease(int64_t pixels) : pixels(pixels) {}
        void operator()(uint8_t* decoded) const;
        int64_t pixels;
    };
    using Pixels = std::unique_ptr<uint8_t, PixelRelease>;

    struct Picture {
        int width = 0;
        int height = 0;
        // Channels in the file: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA.
        int fileChannels = 0;
        // The channels `pixels` holds (the requested count). Rows run top to bottom, 8 bits each.
        int channels = 0;
        Pixels pixels;
    };

    enum class Result {
        Decoded,
        SideOutOfRange, // width and height hold the declared size
        Refused,        // the reason says why
    };

    // Decodes `size` bytes into `channels` (3 or 4; 0 = 3 for pictures without alpha, else 4).
    // `picture` is replaced; on a refusal it holds no pixels and `reason` is set (the decoder's
    // own reason, or "the file is too small for its declared WxH picture", or the budget's).
    static Result decode(const uint8_t* bytes, size_t size, int channels, int maxSide, Picture& picture,
                         std::string& reason);
    // Whether decode() would decode the file, and else why not (the same result and reason; the
    // declared size in width and height), keeping no pixels: a JPEG's data is read and checked
    // whole but only an eighth of each side is made of it, about half a decode's work.
    static Result verify(const uint8_t* bytes, size_t size, int maxSide, int& width, int& height, std::string& reason);

    // Pixels of the decoded pictures not yet released.
    static int64_t getPixelsInUse();

    // Pictures decoded ahead of their use (on other threads, while a demo is made) share the
    // budget and the memory with those decoded where they are used. When a picture does not fit
    // the budget, or memory runs out while it is decoded, a decode on a thread that does not
    // decode ahead calls `release` (set once by whoever decodes ahead; null for none), which ends
    // the decoding ahead and frees what it holds, and tries once more when it returns true.
    using AheadRelease = bool (*)();
    static void setAheadRelease(AheadRelease release);
    // Marks the calling thread as one that decodes ahead: its decodes never call the release.
    static void setDecodingAheadOnThisThread(bool ahead);

    // How much of a picture file FileReader reads for decode(). A file longer than headBytes is read
    // on only when its first headBytes hold a picture header, and then only when it is at most what
    // its format can need for the picture that header declares plus metadataBytes (other chunks):
    // PNG its filtered rows at 9/8 (deflate's fixed-code literals), JPEG 5/4 byte per sample, GIF
    // and PSD 16 bytes per pixel (frames, layers), the other formats 8 bytes per pixel; never
    // beyond what decode() takes (2 GB - 1). A header whose 16-bit picture decode() would refuse as
    // too large refuses the file as well. Either refusal comes before the rest is read.
    static constexpr int64_t headBytes = int64_t(16) << 20;
    static constexpr int64_t metadataBytes = int64_t(64) << 20;
    static FileReader::Limit getFileLimit();

private:
    static Result run(const uint8_t* bytes, size_t size, int channels, int maxSide, Picture& picture,
                      std::string& reason, bool verifying);
};

} // namespace Halix
