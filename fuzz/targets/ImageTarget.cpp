/*
 * Fuzz entry for the image loader: the input becomes one file in the emptied scratch folder,
 * loaded once without and once with alpha. A load that loadOrRefuse does not report as refused
 * must give sides of 1 to 16384 pixels and the byte count per pixel that the flag asks for, or a
 * FuzzFinding is thrown.
 */
#include "FuzzFinding.h"
#include "FuzzTargets.h"
#include "ScratchFiles.h"

#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>

#include <string>

namespace Halix::Fuzz {

int fuzzImage(const uint8_t* data, size_t size)
{
    ScratchFiles::clear();
    const std::string path = ScratchFiles::write("fuzz.image", data, size);
    for (const bool alpha : {false, true}) {
        Image image;
        if (!loadOrRefuse([&] { image.createFromFile(path.c_str(), alpha, AspectRatio()); })) {
            continue;
        }
        const Vector2i resolution = image.getResolutioni();
        // With alpha true, a result of 3 bytes per pixel is still a finding, even at a valid size.
        if (resolution.x < 1 || resolution.y < 1 || resolution.x > 16384 || resolution.y > 16384 ||
            image.getBytesPerPixel() != (alpha ? 4 : 3)) {
            throw FuzzFinding("image", "decoded to " + std::string(resolution.toString().c_str()) + " with " +
                                           std::to_string(image.getBytesPerPixel()) + " bytes per pixel");
        }
        // Touches the last pixel: the buffer must hold every row the resolution promises.
        image.getPixel(resolution.x - 1, resolution.y - 1);
    }
    return 0;
}

} // namespace Halix::Fuzz
