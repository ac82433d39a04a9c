/*
 * Uploads a distance atlas as a texture and counts, per thread, how many times this was done.
 */
#include "Halix/Font/AtlasTexture.h"

#include "Halix/Font/SdfAtlas.h"

#include <Halix/Gpu/Texture.h>
#include <Halix/Window/IWindowOpengl.h>

namespace Halix::sdf {

namespace {

thread_local uint64_t texturesMadeOnThisThread = 0;

} // namespace

void makeTexture(IWindowOpengl& window, const Atlas& atlas, Texture& texture)
{
    // The count is taken before creation, so a call that throws still counts.
    ++texturesMadeOnThisThread;
    const TextureParameters parameters("halix.sdffont/atlas", TexturePixelFormat::Rgb, MinFilter::Linear,
                                       MagFilter::Linear, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    texture.createEmpty(window, Vector2i(atlas.width, atlas.height), parameters, TexturePixelFormat::Rgb, true,
                        AspectRatio());
    uint8_t* pixels = texture.getPixelData();
    for (size_t i = 0; i < atlas.pixels.size(); ++i) {
        // Byte i of the atlas becomes texel i, copied into red, green and blue alike.
        pixels[i * 3] = pixels[i * 3 + 1] = pixels[i * 3 + 2] = atlas.pixels[i];
    }
    texture.updateFromInternal();
}

uint64_t getTexturesMadeOnThisThread()
{
    return texturesMadeOnThisThread;
}

} // namespace Halix::sdf
