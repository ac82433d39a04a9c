#pragma once

// Test support: one demo part built from an inline "demoparts" entry through DemoPartFactory,
// created in a hidden window (GlHarness: the render target is a frame buffer of the chosen
// resolution), driven the way the player drives it, and read back.
//
// The demo folder stands for the folder of a demo file: the twelve data folders take their
// default names below it. The default, "data/" beside the test program, is where the build puts
// the engine shaders (shaders/halix/), the layer's generated data (textures/, models/, fonts/,
// gui/) and the files of demo/data/. Render is created with the demo's and the engine's shader
// folders and the resource manager's fallback texture is set up, as the demo does at start-up.

#include <Halix/Math/Vector2.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/WindowOpengl.h>

#include "GlHarness.h"

#include <memory>
#include <string>

class JSONValue;

namespace Halix {

class DemoPart;

class PartHarness {
public:
    // `demoFolder` is absolute or relative to the program's folder (File::getBasePath).
    explicit PartHarness(const Vector2i& resolution = Vector2i(160, 90), const std::string& demoFolder = "data/");
    // Destroys and deletes the part, clears the beat clock and destroys Render.
    ~PartHarness();

    PartHarness(const PartHarness&) = delete;
    PartHarness& operator=(const PartHarness&) = delete;

    // Builds the part from one "demoparts" entry; the constructor's exceptions pass through and
    // leave no part. A part loaded before is destroyed and deleted first.
    DemoPart& load(const std::string& entryJson);
    // part.create(window) with the target bound.
    void create();
    // One frame at part time `seconds`: the part's clock set to `seconds - dt`, one update with
    // `dt` (handleInput), the target bound with a full viewport, then render with a timestamp whose
    // elapsed time is `seconds` and delta `dt`.
    void render(double seconds, double dt = 1.0 / 60.0);
    // Forwards one window event at part time `seconds`.
    void handleEvent(const Event& event, double seconds);
    // part.destroy(); harmless without a part.
    void destroy();

    // Loads a beats file into the process-wide BeatClock (cleared again by the destructor) and
    // moves the clock to `demoSeconds`.
    void loadBeats(const std::string& beatsFile);
    void setBeatTime(double demoSeconds, double dt = 1.0 / 60.0);

    bool hasPart() const { return part_ != nullptr; }
    DemoPart& part();
    GlHarness& gl() { return *harness; }
    WindowOpengl& window() { return harness->getWindow(); }
    const DemoPaths& paths() const { return demoPaths; }

private:
    std::unique_ptr<GlHarness> harness;
    DemoPaths demoPaths;
    // The entry's document outlives the part: parts may keep paths into it.
    std::unique_ptr<::JSONValue> document;
    DemoPart* part_ = nullptr;
    bool beatsLoaded = false;
};

} // namespace Halix
