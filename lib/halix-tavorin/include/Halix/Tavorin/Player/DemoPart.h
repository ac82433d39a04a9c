#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/IProgramOpengl.h>
#include <Halix/Window/IWindowOpengl.h>

#include <cstdint>
#include <string>

namespace Halix {

class ShaderProgram;

// Base of every demo part: one effect placed on the demo's timeline.
//
// A part is constructed by DemoPartFactory while the demo file is read, from its entry in the
// "demoparts" list; the constructor only reads JSON. `create` makes the graphics resources and
// calls `reset`; the player resets a part again each time it becomes current, calls `update`
// once per player step and `render` once per frame while it is current. The base adds the
// part's settings (owned), its own clock, an optional fixed-step update mode, the timing and
// collision tests of the timeline and the description texts.
//
// A concrete part X lives in its own source file, passes the five constructor arguments on
// unchanged, reads its own keys from "params", keeps a created flag (create twice asserts
// "Already created!", reset before create asserts "DemoPart must be created before calling
// reset()"), calls its own destroy from its destructor, writes out its moves, and registers its
// type string with the factory in a namespace reg_X holding a static registered_X.
class HALIX_TAVORIN_API DemoPart : public IProgramOpengl {
public:
    // Takes the next instance id and reads the settings from `partJson`; `startOffset` and
    // `priorityOffset` are the sums over the enclosing groups. When the entry cannot be read the
    // exception leaves the constructor and no id is consumed. `paths` is borrowed from the demo
    // description, which outlives its parts.
    DemoPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
             int priorityOffset);
    // The source is left without settings and with instance id 0.
    DemoPart(DemoPart&& other);
    // The source is left without settings and keeps its id. A moved-from part may only be
    // destroyed or assigned to.
    DemoPart& operator=(DemoPart&& other);
    DemoPart(const DemoPart&) = delete;
    DemoPart& operator=(const DemoPart&) = delete;
    // Frees the settings; does not call destroy (the concrete part's destructor does).
    ~DemoPart() override;

    // The per-step update hook, called through update with the part's own delta and elapsed
    // time. Does nothing here.
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    // Receives the window events the player forwards. Does nothing here.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    bool isQuitting() const override;
    void quit() override;

    // The program of a part drawn by one shader pair of its demo file (such as
    // "halix.shadertoy"), for the editor's listing of its uniforms; null for every other part.
    virtual const ShaderProgram* getShaderProgram() const;
    // The uniforms of that program the part sets itself every frame, which the listing leaves out.
    virtual bool isStandardUniform(const std::string& name) const;
    // The settings' description, or "{ }" for a part without settings.
    virtual UString toString(const UString& newLinePadding) const;
    // "DemoPart(" + toString + ")", with toString called virtually.
    virtual UString toStringDebug(const UString& newLinePadding) const;

    // One player step. The delta is the surplus when one was added, else the timestamp's dt.
    // Normally the delta advances the part's clock and handleInput runs once. In fixed-step mode
    // the delta is added to the pending time and handleInput runs once per whole step, so a
    // short delta may run no step and a long one several; the loop also stops as soon as the
    // mode is switched off or the step is no longer above 0 (both read before every step, so a
    // part may switch the mode off from its own handleInput), and what is left stays pending.
    // Every call clears the surplus. Allocates nothing.
    void update(IWindowOpengl& window, const FrameTimestamp& timestamp);

    // Timing tests in demo seconds over [start, start + duration), compared in whole microseconds
    // as the player moves demo time (a sum of frame deltas that drifts below a start by a fraction
    // of a microsecond has reached it).
    bool hasStarted(double seconds) const;
    bool hasEnded(double seconds) const;
    bool isActive(double seconds) const;

    // Both intervals overlap: parts that only touch do not collide, a zero-length part collides
    // with an interval strictly around it.
    bool collidesWithoutPriority(const DemoPart* other) const;
    // Same priority and overlapping intervals.
    bool collidesWithPriority(const DemoPart* other) const;

    // Compare start seconds only.
    bool operator<(const DemoPart& other) const;
    bool operator<=(const DemoPart& other) const;
    bool operator>(const DemoPart& other) const;
    bool operator>=(const DemoPart& other) const;

    uint64_t getInstanceId() const;
    // The id in decimal with at least five digits ("00001"); parts append it to the ids of the
    // GPU resources and cameras they create so that those stay unique per part.
    UString getInstanceStr() const;
    UString getName() const;
    double getStartSeconds() const;
    double getEndSeconds() const;
    double getDurationSeconds() const;
    // The part's own time: seconds advanced since the player last set the clock.
    double getElapsedSeconds() const;
    // Also discards a surplus added before.
    void setElapsedSeconds(double seconds);
    // Replaces the frame delta at the next update (the time a part missed by starting or ending
    // between two frames).
    void addSurplusSeconds(double seconds);
    // Modifiable although the part is const: the editor changes settings through it. Throws
    // ErrorException for a part without settings.
    DemoPartSettings& getSettings() const;

    // Step 1 / rate when rate > 0, else `interval` when it is > 0, else no change.
    void enableIncrementalRun(double rate, double interval);
    // Off with step 0; pending time is kept.
    void disableIncrementalRun();
    bool isIncrementalRun() const;
    // Recorded and reported only; nothing renders in fixed steps.
    void enableIncrementalRender(double rate, double interval);
    void disableIncrementalRender();
    bool isIncrementalRender() const;

protected:
    // DemoPaths::findFile of a file this part reads by a name of its own or a member's default; a
    // shader is also looked for in its production's folder of the program's data
    // (data/shaders/<production>/, the production being the first word of the part's type).
    UString findFile(DemoPaths::Folder folder, const UString& name) const;
    // Notes that the member `member` of "params" (a path below it, "texture" or "font.source")
    // names the file `name` when it is left out, so that an error about that file names the
    // member as it would if the demo file named it.
    void noteDefaultFile(const UString& member, const UString& name);
    // Throws, when `name` is empty, the mistake of the member `member` of "params" (a path below it,
    // "texture.source" or "channel[0]") that names a file by "": "Invalid file name in field
    // \"<part>.params.<member>\"! It is empty; a file name is needed." with the demo file; the folder
    // the name would be looked for in is no file to name.
    void requireFileName(const UString& member, const UString& name) const;
    // The same mistake as one line, for a member whose file the part goes on without.
    std::string emptyFileNameText(const UString& member) const;

    const DemoPaths* paths;
    uint64_t instanceId;
    // Owned; null only in a part that was moved from.
    DemoPartSettings* settings;
    double elapsedSeconds;
    double surplusSeconds;
    double incrementalRunPendingSeconds;
    bool incrementalRun;
    double incrementalRunStepSeconds;
    bool incrementalRender;
    double incrementalRenderStepSeconds;

private:
    // Moving a demo description re-points its parts at the DemoPaths that moved with them.
    friend class DemoPlayerSettings;
    // Live reload makes a part again under the same instance id and repoints parts read from a
    // new load of the demo file at the player's DemoPaths.
    friend class LiveReloader;
    friend class PartRemaker;
    friend class DemoFileLoader;

    // Process-wide; ids start at 1, are unique and are never reused. Main thread only.
    static uint64_t nextInstanceId;
};

} // namespace Halix
