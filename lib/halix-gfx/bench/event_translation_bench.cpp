// Cost of translating one platform event into the layer's Event, per event, for the kinds a frame
// sees most: key presses, mouse motion, text input and a window event.
#include "platform/sdl3/sdl3_platform.h"

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::vector<SDL_Event> makeEvents()
{
    std::vector<SDL_Event> events(4);
    for (SDL_Event& event : events) {
        std::memset(&event, 0, sizeof(event));
    }
    events[0].type = SDL_EVENT_KEY_DOWN;
    events[0].key.key = SDLK_W;
    events[0].key.mod = SDL_KMOD_LSHIFT;
    events[0].key.down = true;
    events[1].type = SDL_EVENT_MOUSE_MOTION;
    events[1].motion.x = 10.0f;
    events[1].motion.xrel = 1.0f;
    events[2].type = SDL_EVENT_TEXT_INPUT;
    events[2].text.text = "some typed text";
    events[3].type = SDL_EVENT_WINDOW_RESIZED;
    events[3].window.data1 = 1280;
    events[3].window.data2 = 720;
    return events;
}

void BM_TranslateSdlEvent(benchmark::State& state)
{
    const std::vector<SDL_Event> events = makeEvents();
    const SDL_Event& input = events[static_cast<size_t>(state.range(0))];
    Halix::Event event;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Halix::Sdl3::translateSdlEvent(input, event));
        benchmark::DoNotOptimize(event);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateSdlEvent)->ArgName("kind")->DenseRange(0, 3);

} // namespace
