#pragma once

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Halix {

// "tellvik.beatsync": one window-sized quad drawn with a fragment shader of the demo, fed every
// frame with the beat clock's state (kick follower, band levels, pulse, bar phase and counters)
// and a pattern number taken from a time schedule. All timing comes from the beat clock, not from
// the part's own time. When the demo names no beats file, the "beats" parameter (relative to the
// music folder) loads one into the process-wide clock at create; without any beats the part still
// draws, with every beat value 0.
//
// Parameters ("params", all optional): "beats" (""), "shaderFrag" ("beatsync.330.frag"),
// "shaderVert" ("beatsync.330.vert"), "kickPulse", "strobe", "colorShift" (1), "pattern" (-1) and
// "patternSchedule": [{"time": seconds, "pattern": n}, ...]. A schedule element without a number
// "time" or an integer "pattern" fails the construction naming the element's path; a schedule
// that is not an array is ignored.
class BeatSync : public DemoPart {
public:
    BeatSync(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    BeatSync(BeatSync&& other);
    virtual BeatSync& operator=(BeatSync&& other);
    ~BeatSync() override;

    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // The pattern in force at demo time `seconds`: that of the last schedule entry whose time is at
    // most `seconds` (equal times: the larger pattern), the first entry's before the first time,
    // the fixed "pattern" when the schedule is empty.
    int32_t getScheduledPattern(double seconds) const;

private:
    UString beatsFileName;
    UString fragmentShaderFile = "beatsync.330.frag";
    UString vertexShaderFile = "beatsync.330.vert";
    float kickPulse = 1.0f;
    float strobe = 1.0f;
    float colorShift = 1.0f;
    int32_t pattern = -1;
    // (time in seconds, pattern), ascending by time, then by pattern.
    std::vector<std::pair<double, int32_t>> patternSchedule;
    bool created = false;
    ShaderProgram program;
    Vao quad;
    CameraTarget camera;
};

} // namespace Halix
