#pragma once

#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

class IWindowOpengl;

// Everything the main loop drives: the application object, the editor overlay and every demo
// part. The order of the operations is fixed; implementations rely on it.
//
// Lifecycle shared by all implementations: create builds (a second create is an assertion),
// reset requires a created object, destroy is harmless on an object that was never created.
class HALIX_GFX_API IProgramOpengl {
public:
    virtual ~IProgramOpengl() = default;
    virtual void create(IWindowOpengl& window) = 0;
    virtual void reset(IWindowOpengl& window) = 0;
    virtual void destroy() = 0;
    virtual bool isCreated() const = 0;
    // One update step; `time.dt` is the step, `time.elapsed` the caller's running time.
    virtual void handleInput(IWindowOpengl& window, const FrameTimestamp& time) = 0;
    virtual void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) = 0;
    virtual void render(IWindowOpengl& window, const FrameTimestamp& time) = 0;
    virtual bool isQuitting() const = 0;
    virtual void quit() = 0;
};

} // namespace Halix
