#include <Halix/Tavorin/Beat/BeatClock.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

// The kick follower falls by at most this much per second of frame time.
const float kickFallPerSecond = 6.0f;

// The onset window: kick samples every 0.01 s from the start of the beat to 0.06 s after it.
// Seven samples at most; the step is summed in double, so rounding may stop it at six.
const double onsetStep = 0.01;
const double onsetLength = 0.06;
const int onsetMaxSamples = 7;

// Kick levels at or below the floor give no pulse; floor + span or more give a full one.
const float pulseFloor = 0.06f;
const float pulseSpan = 0.14f;
const double pulseFade = 3.5;

// Frees the parsed document on every way out of load().
class DocumentGuard {
public:
    explicit DocumentGuard(const JsonPath& root) : root(root) {}
    ~DocumentGuard() { JsonHelper::free(root); }
    DocumentGuard(const DocumentGuard&) = delete;
    DocumentGuard& operator=(const DocumentGuard&) = delete;

private:
    const JsonPath& root;
};

// Rounded down and saturated to the signed 64-bit range, the way the JSON readers saturate
// their integers; beatPos is never NaN or negative here.
int64_t beatIndexOf(double beatFloor)
{
    const double limit = 9223372036854775808.0; // 2^63
    if (beatFloor >= limit) {
        return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(beatFloor);
}

std::string numberText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

IllegalFormatException invalidBeats(const UString& fileName, const char* member, double value, const char* must)
{
    return IllegalFormatException(
        component, "Invalid value (" + numberText(value) + ") in field \"root." + member + "\"! Must be " + must + ".",
        __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
}

int32_t saturateToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A phase stored as float must stay below 1: a double just under 1 would round up to 1.0f.
float phaseToFloat(double phase)
{
    const float value = static_cast<float>(phase);
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

} // namespace

BeatClock& BeatClock::instance()
{
    static BeatClock clock;
    return clock;
}

void BeatClock::load(const UString& fileName, const FileMember& member)
{
    clear();
    LOG_INFO(component, "BeatClock loading beats \"" << fileName << "\"");

    const JsonPath root = JsonHelper::loadAndParse(fileName);
    double newBpm = 0.0;
    double newBeatOffset = 0.0;
    double newFrameRate = 0.0;
    double newDuration = 0.0;
    int32_t newBeatsPerBar = 4;
    std::vector<float> kick;
    std::vector<float> mid;
    std::vector<float> high;
    {
        // Everything is read before anything is kept, so a failed load leaves the clock cleared.
        const DocumentGuard guard(root);
        const std::vector<float> none;
        newBpm = root.readNumberd("bpm", true, 0.0);
        newBeatOffset = root.readNumberd("beatOffset", true, 0.0);
        newFrameRate = root.readNumberd("frameRate", true, 0.0);
        newDuration = root.readNumberd("duration", false, 0.0);
        newBeatsPerBar = root.readInt("beatsPerBar", false, 4);
        kick = root.readNumberfArray("kick", true, none);
        mid = root.readNumberfArray("mid", true, none);
        high = root.readNumberfArray("high", true, none);
        // A hand-edited file: the envelopes would freeze at their first frame, or the bar would
        // count wrong, without a word. A check lists every such mistake; elsewhere the first ends
        // the load.
        bool refused = false;
        const auto refuse = [&refused, &member](const IllegalFormatException& mistake) {
            if (!DemoFileCheck::isRunning()) {
                throw mistake;
            }
            refused = true;
            try {
                member.use([&mistake] { throw mistake; });
            } catch (const ExceptionInterface& named) {
                DemoFileCheck::note(named);
            }
        };
        if (!(newFrameRate > 0.0 && std::isfinite(newFrameRate))) {
            refuse(invalidBeats(fileName, "frameRate", newFrameRate, "above 0 envelope frames per second"));
        }
        if (root.isNumber("beatsPerBar") && newBeatsPerBar < 1) {
            refuse(
                invalidBeats(fileName, "beatsPerBar", root.readNumberd("beatsPerBar", false, 4.0), "1 or more beats"));
        } else if (root.isNumber("beatsPerBar")) {
            const double written = root.readNumberd("beatsPerBar", false, 4.0);
            if (written != static_cast<double>(newBeatsPerBar)) {
                LOG_WARNING(component, "\"" << fileName << "\": root.beatsPerBar is " << numberText(written)
                                            << ", not a whole number of beats; using " << newBeatsPerBar);
            }
        }
        // The kick drives the beat's onset and pulse; the other bands are only sampled, their last
        // frame held, which a hand-edited file is warned of. Without "frameCount" the bands are
        // held to the longest of them: the beat analysis writes them all alike.
        const bool counted = root.isNumber("frameCount");
        const double frameCount =
            counted ? root.readNumberd("frameCount", false, 0.0)
                    : static_cast<double>(std::max({kick.size(), mid.size(), high.size()}));
        const std::string fewerThan =
            counted ? "fewer than \"frameCount\" (" + numberText(frameCount) + ")"
                    : "fewer than the longest band (" + numberText(frameCount) + ")";
        if (static_cast<double>(kick.size()) < frameCount) {
            refuse(IllegalFormatException(component,
                                          "Invalid data in field \"root.kick\"! It holds " +
                                              std::to_string(kick.size()) + (kick.size() == 1 ? " frame, " : " frames, ") +
                                              fewerThan + ".",
                                          __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str()));
        }
        // Told beside a refused file too: a check lists at once what it would list after the mending.
        const bool timed = newFrameRate > 0.0 && std::isfinite(newFrameRate);
        const auto warnShort = [&](const char* band, std::size_t frames) {
            if (static_cast<double>(frames) < frameCount) {
                LOG_WARNING(component, "\"" << fileName << "\": root." << band << " holds " << frames
                                            << (frames == 1 ? " frame" : " frames") << ", " << fewerThan << ": the "
                                            << band << " band stays at its last value"
                                            << (timed ? " from " + numberText(static_cast<double>(frames - 1) /
                                                                             newFrameRate) +
                                                            " s on"
                                                      : std::string()));
            }
        };
        warnShort("mid", mid.size());
        warnShort("high", high.size());
        // The levels are 0..1 (the analysis cuts louder moments at 1): one beyond would drive every
        // beat-synced value past its range.
        for (auto& [band, envelope] : {std::pair<const char*, std::vector<float>*>{"kick", &kick},
                                       {"mid", &mid},
                                       {"high", &high}}) {
            const auto outside = std::find_if(envelope->begin(), envelope->end(),
                                              [](float level) { return !(level >= 0.0f && level <= 1.0f); });
            if (outside == envelope->end()) {
                continue;
            }
            const std::size_t count = static_cast<std::size_t>(
                std::count_if(outside, envelope->end(), [](float level) { return !(level >= 0.0f && level <= 1.0f); }));
            LOG_WARNING(component, "\"" << fileName << "\": root." << band << " holds " << count
                                        << (count == 1 ? " level" : " levels") << " outside 0..1 (the first "
                                        << numberText(*outside) << ", frame " << (outside - envelope->begin())
                                        << "); each is cut to 0..1");
            for (float& level : *envelope) {
                level = std::clamp(level, 0.0f, 1.0f);
            }
        }
        if (refused) {
            return;
        }
    }

    if (!(newBpm > 0.0)) {
        // The beat analysis gives every piece of music a tempo, silence included: a tempo of 0 is
        // written by hand, and every beat-synced value would stand still without a word.
        LOG_WARNING(component, "\"" << fileName << "\": root.bpm is " << newBpm
                                     << ": the beat clock's beat, phase, bar and pulse stay 0 (a tempo is above 0)");
    }

    bpm = newBpm;
    beatOffset = newBeatOffset;
    frameRate = newFrameRate;
    duration = newDuration;
    beatsPerBar = newBeatsPerBar;
    kickEnvelope = std::move(kick);
    midEnvelope = std::move(mid);
    highEnvelope = std::move(high);
    loaded = true;
    current = BeatState();

    LOG_INFO(component, "BeatClock beats: bpm=" << bpm << " offset=" << beatOffset
                                                << " frames=" << kickEnvelope.size()
                                                << " frameRate=" << frameRate);
}

bool BeatClock::isLoaded() const
{
    return loaded;
}

void BeatClock::update(double time, double dt)
{
    if (!loaded) {
        current = BeatState();
        return;
    }

    BeatState next;
    next.valid = true;
    next.time = time;
    next.kick = sampleEnvelope(kickEnvelope, time);
    next.mid = sampleEnvelope(midEnvelope, time);
    next.high = sampleEnvelope(highEnvelope, time);
    next.kickFollow = std::max(next.kick, current.kickFollow - kickFallPerSecond * static_cast<float>(dt));

    const double beatPos = (time - beatOffset) * bpm / 60.0;
    if (bpm > 0.0 && beatPos >= 0.0) {
        const double beatFloor = std::floor(beatPos);
        const int64_t beatIndex = beatIndexOf(beatFloor);
        // An infinite position has no fraction; inf - inf would be NaN.
        const double phase = std::isfinite(beatPos) ? beatPos - beatFloor : 0.0;
        const double beatTime = static_cast<double>(beatIndex) * (60.0 / bpm) + beatOffset;

        // The loop is bounded by count too: far out in time u + 0.01 no longer moves u.
        float onset = 0.0f;
        double u = beatTime;
        for (int sample = 0; sample < onsetMaxSamples; ++sample) {
            onset = std::max(onset, sampleEnvelope(kickEnvelope, u));
            u += onsetStep;
            if (!(u <= beatTime + onsetLength)) {
                break;
            }
        }
        const float s = std::clamp((onset - pulseFloor) / pulseSpan, 0.0f, 1.0f);
        next.pulse = s * s * (3.0f - 2.0f * s) * static_cast<float>(std::exp(-pulseFade * phase));

        const int64_t beatInBar = beatIndex % beatsPerBar;
        next.phase = phaseToFloat(phase);
        next.beatInBar = static_cast<int32_t>(beatInBar);
        next.bar = saturateToInt32(beatIndex / beatsPerBar);
        next.barPhase = phaseToFloat((static_cast<double>(beatInBar) + phase) / beatsPerBar);
    }

    next.beatsPerBar = beatsPerBar;
    next.bpm = bpm;
    next.beatOffset = beatOffset;
    current = next;
}

const BeatState& BeatClock::state() const
{
    return current;
}

void BeatClock::clear()
{
    loaded = false;
    bpm = 0.0;
    beatOffset = 0.0;
    frameRate = 0.0;
    duration = 0.0;
    beatsPerBar = 4;
    kickEnvelope.clear();
    midEnvelope.clear();
    highEnvelope.clear();
    current = BeatState();
}

float BeatClock::sampleEnvelope(const std::vector<float>& envelope, double time) const
{
    if (envelope.empty()) {
        return 0.0f;
    }
    // Without a positive frame rate there is no time axis: a negative time would otherwise turn
    // a negative rate into a position inside the envelope.
    if (!(frameRate > 0.0)) {
        return envelope.front();
    }
    const double x = time * frameRate;
    // NaN (a NaN time, or 0 x infinity) takes the first value like any position before frame 0.
    if (!(x > 0.0)) {
        return envelope.front();
    }
    const std::size_t last = envelope.size() - 1;
    if (x >= static_cast<double>(last)) {
        return envelope.back();
    }
    const std::size_t i = static_cast<std::size_t>(x);
    const float f = static_cast<float>(x - static_cast<double>(i));
    return (1.0f - f) * envelope[i] + f * envelope[i + 1];
}

} // namespace Halix
