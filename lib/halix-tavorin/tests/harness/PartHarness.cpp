/*
 * Runs a single demo part outside a demo: the constructor opens a GL harness, fills the demo paths
 * with every default below a demo folder and creates Render on the harness's window. Calls go
 * load, then create, then render or handleEvent, as often as needed. A new load destroys and
 * deletes the previous part and keeps the parsed entry until the next load. The destructor tears
 * down the part, clears the beat clock only if loadBeats ran, and destroys Render last.
 */
#include "PartHarness.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Time/Timestamp.h>

#include <filesystem>

namespace Halix {

namespace {

// DemoPaths are relative to the program's folder; an absolute folder is made relative to it.
std::string relativeToBase(const std::string& folder)
{
    std::string relative = folder;
    // Only a leading '/' counts as absolute; with a base of "/opt/app", "/opt/app/data/x" becomes
    // "data/x/".
    if (!folder.empty() && folder.front() == '/') {
        const std::filesystem::path base(File::getBasePath().c_str());
        relative = std::filesystem::path(folder).lexically_relative(base).generic_string();
    }
    // An empty folder stays empty, so the files resolve directly at the base path.
    if (!relative.empty() && relative.back() != '/') {
        relative += '/';
    }
    return relative;
}

FrameTimestamp partTime(double seconds, double dt)
{
    return FrameTimestamp(0, 0, Timestamp::seconds(dt), Timestamp::seconds(seconds), Timestamp::seconds(dt), dt);
}

} // namespace

PartHarness::PartHarness(const Vector2i& resolution, const std::string& demoFolder)
    : harness(new GlHarness(resolution))
{
    // An empty "paths" section: every data folder takes its default name below the demo folder.
    std::unique_ptr<::JSONValue> noPaths(JSON::Parse("{}"));
    demoPaths.importJson(JsonPath(noPaths.get(), "paths", "harness.json"),
                         File::getBasePath() + UString(relativeToBase(demoFolder).c_str()) + "harness.json");
    // The harness target is bound before Render is created on the window.
    harness->bindTarget();
    Render::create(window(), demoPaths.pathShaders(), demoPaths.pathShadersHalix());
    window().getResourceManager().setupDefaultTexture(demoPaths.pathTextures() + "fallback.png");
}

PartHarness::~PartHarness()
{
    if (part_ != nullptr) {
        part_->destroy();
        delete part_;
        part_ = nullptr;
    }
    // The beat clock is shared, so it is cleared only if this harness loaded beats into it.
    if (beatsLoaded) {
        BeatClock::instance().clear();
    }
    // Render goes after the part, so the part's teardown still runs with Render in place.
    Render::destroy();
}

DemoPart& PartHarness::load(const std::string& entryJson)
{
    if (part_ != nullptr) {
        part_->destroy();
        delete part_;
        part_ = nullptr;
    }
    document.reset(JSON::Parse(entryJson.c_str()));
    // Invalid JSON leaves the document null; the exception carries the entry text.
    if (!document) {
        throw IllegalFormatException("halix-tavorin", "Test part entry is not valid JSON", __PRETTY_FUNCTION__,
                                     __FILE__, __LINE__, entryJson.c_str());
    }
    part_ = DemoPartFactory::instance().create(&demoPaths, JsonPath(document.get(), "demoparts[0]", "harness.json"),
                                               0, 0.0, 0);
    return *part_;
}

void PartHarness::create()
{
    // The target is bound so the part is created against the harness's frame buffer.
    harness->bindTarget();
    part().create(window());
}

void PartHarness::render(double seconds, double dt)
{
    DemoPart& p = part();
    // The elapsed time is set to the previous frame's: render(1.5, 0.1) sets 1.4, then updates and
    // renders at 1.5.
    p.setElapsedSeconds(seconds - dt);
    p.update(window(), partTime(seconds, dt));
    // Bound again after update, so the picture lands on the harness target whatever update bound.
    harness->bindTarget();
    p.render(window(), partTime(seconds, dt));
}

void PartHarness::handleEvent(const Event& event, double seconds)
{
    part().handleEvent(window(), partTime(seconds, 0.0), event);
}

void PartHarness::destroy()
{
    if (part_ != nullptr) {
        // The part object is kept; the next load or the destructor deletes it.
        part_->destroy();
    }
}

void PartHarness::loadBeats(const std::string& beatsFile)
{
    BeatClock::instance().load(UString(beatsFile.c_str()));
    beatsLoaded = true;
}

void PartHarness::setBeatTime(double demoSeconds, double dt)
{
    BeatClock::instance().update(demoSeconds, dt);
}

DemoPart& PartHarness::part()
{
    // Fails the assertion when no load has run, or after a load that threw.
    HALIX_ASSERT_MSG("halix-tavorin", part_ != nullptr, "PartHarness: no part loaded");
    return *part_;
}

} // namespace Halix
