/*
 * Two file-scope counters that addDraw increases, by one draw and by the given vertex count each
 * call. They are read by the getters and toString and set back to zero only by reset.
 */
#include <Halix/Render/RenderStats.h>

namespace Halix {

namespace {

uint64_t draws = 0;
uint64_t vertices = 0;

} // namespace

void RenderStats::reset()
{
    draws = 0;
    vertices = 0;
}

void RenderStats::addDraw(uint32_t count)
{
    ++draws;
    vertices += count;
}

uint64_t RenderStats::getDraws() { return draws; }

uint64_t RenderStats::getVertices() { return vertices; }

UString RenderStats::toString()
{
    UString text("draws ");
    text.append2(draws);
    text.append(", vertices ");
    text.append2(vertices);
    return text;
}

} // namespace Halix
