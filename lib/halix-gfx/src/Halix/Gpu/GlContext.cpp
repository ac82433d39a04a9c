#include <Halix/Gpu/GlContext.h>

#include <algorithm>
#include <vector>

namespace Halix {

namespace {

struct Generations
{
    uint64_t last = GlContext::None;
    uint64_t current = GlContext::None;
    std::vector<uint64_t> alive;
};

Generations& generations()
{
    static Generations state;
    return state;
}

} // namespace

uint64_t GlContext::begin()
{
    Generations& state = generations();
    state.current = ++state.last;
    state.alive.push_back(state.current);
    return state.current;
}

void GlContext::end(uint64_t generation)
{
    Generations& state = generations();
    state.alive.erase(std::remove(state.alive.begin(), state.alive.end(), generation), state.alive.end());
    if (state.current == generation) {
        state.current = None;
    }
}

void GlContext::setCurrent(uint64_t generation)
{
    generations().current = isAlive(generation) ? generation : None;
}

uint64_t GlContext::getCurrent()
{
    return generations().current;
}

bool GlContext::isAlive(uint64_t generation)
{
    const Generations& state = generations();
    return generation != None && std::find(state.alive.begin(), state.alive.end(), generation) != state.alive.end();
}

bool GlContext::isAliveAndCurrent(uint64_t generation)
{
    return generation != None && generation == generations().current && isAlive(generation);
}

} // namespace Halix
