/*
 * Tracks OpenGL contexts by generation numbers so that objects can tell whether the context that
 * made their GL names still exists and is current on the calling thread. begin hands out a new
 * number, records it as alive and makes it current on this thread. end removes the number.
 * setCurrent lets another thread adopt a number, but only while it is still alive.
 */
#include <Halix/Gpu/GlContext.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace Halix {

namespace {

struct Generations
{
    std::mutex lock;
    // Numbers start after None and only grow, so a number is never handed out twice.
    uint64_t last = GlContext::None;
    std::vector<uint64_t> alive;
};

Generations& generations()
{
    static Generations state;
    return state;
}

// A context is current on one thread: each thread knows its own.
thread_local uint64_t current = GlContext::None;

} // namespace

uint64_t GlContext::begin()
{
    Generations& state = generations();
    const std::lock_guard<std::mutex> guard(state.lock);
    current = ++state.last;
    state.alive.push_back(current);
    return current;
}

void GlContext::end(uint64_t generation)
{
    Generations& state = generations();
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        state.alive.erase(std::remove(state.alive.begin(), state.alive.end(), generation), state.alive.end());
    }
    // Only the ending thread's own view is cleared; any other thread still holding the number
    // fails isAlive from now on.
    if (current == generation) {
        current = None;
    }
}

void GlContext::setCurrent(uint64_t generation)
{
    current = isAlive(generation) ? generation : None;
}

uint64_t GlContext::getCurrent()
{
    return current;
}

bool GlContext::isAlive(uint64_t generation)
{
    Generations& state = generations();
    const std::lock_guard<std::mutex> guard(state.lock);
    return generation != None && std::find(state.alive.begin(), state.alive.end(), generation) != state.alive.end();
}

bool GlContext::isAliveAndCurrent(uint64_t generation)
{
    // The thread-local comparison comes first, so the lock inside isAlive is taken only for a
    // match.
    return generation != None && generation == current && isAlive(generation);
}

} // namespace Halix
