#pragma once

#include <cstdint>

namespace Halix {

class IWindowOpengl;
class Texture;

namespace sdf {

struct Atlas;

// Makes `texture` (not created) from the atlas: the distance in every colour channel (samplers
// read it from .r), linear filters without mipmaps, clamped edges, a CPU copy kept. On the
// window's thread, or on a GlWorker of the window.
void makeTexture(IWindowOpengl& window, const Atlas& atlas, Texture& texture);

// How many times the calling thread called makeTexture.
uint64_t getTexturesMadeOnThisThread();

} // namespace sdf
} // namespace Halix
