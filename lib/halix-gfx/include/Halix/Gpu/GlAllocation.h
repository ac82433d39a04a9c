#pragma once

#include <Halix/Window/GfxExport.h>

#include <string>

namespace Halix {

// GL objects whose storage the driver may refuse for its size (textures, buffers) are checked once
// where they are made, never on the per-frame path: clearErrors before the allocation, then check
// after it. A refusal (GL_OUT_OF_MEMORY) is MemoryAllocationFailedException (component
// "halix-3d", "Not enough memory to make <what> (the graphics driver refused it)", `resources`: the
// picture, model or object it is for), which the program reports as one Error: line, never as an
// object drawn black.
namespace GlAllocation {

// Drops the errors the context holds (a bounded number: a lost context reports one for ever), so
// that check sees only the allocation's own.
HALIX_GFX_API void clearErrors();

// Throws when the driver reported GL_OUT_OF_MEMORY since clearErrors; reads every error it holds.
HALIX_GFX_API void check(const std::string& what, const std::string& resources);

} // namespace GlAllocation

} // namespace Halix
