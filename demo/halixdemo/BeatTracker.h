#pragma once

// Private to the demo program: the arithmetic of the beat analyser, on decoded mono samples.

#include <cstddef>
#include <vector>

namespace Halix {

// Inclusive spectrum bin ranges (of bins 0 to 1024 of a 2048-point transform) of the three bands.
struct BeatBands {
    int kickLow;
    int kickHigh;
    int midLow;
    int midHigh;
    int highLow;
    int highHigh;

    bool operator==(const BeatBands& o) const
    {
        return kickLow == o.kickLow && kickHigh == o.kickHigh && midLow == o.midLow && midHigh == o.midHigh
               && highLow == o.highLow && highHigh == o.highHigh;
    }
};

// Where the autocorrelation looks for the coarse tempo.
struct TempoSearch {
    double minBpm;
    double maxBpm;
    bool tempoPrior;        // without a hint, candidates are weighted towards 150 BPM
    std::size_t lowestLag;  // at least 1
    std::size_t highestLag; // may exceed the frame count; the search stops below it
    double defaultBpm;      // coarse tempo when no lag fits the frames
};

// Tempo, grid and raw (not normalised) envelopes of one input.
struct BeatAnalysis {
    double sampleRate = 0.0;
    double duration = 0.0;  // seconds: samples / sampleRate
    double frameRate = 0.0; // envelope frames per second: sampleRate / 512
    std::size_t frameCount = 0;
    double coarseBpm = 0.0; // autocorrelation of the onset curve
    double bpm = 0.0;       // refined against the kick envelope
    double beatOffset = 0.0;
    std::vector<float> kick;
    std::vector<float> mid;
    std::vector<float> high;
    std::vector<double> beats; // beatOffset, then one period 60 / bpm after another, below duration
};

// Tempo and beat-grid estimation: a 2048-sample Hann-windowed spectrum every 512 samples, band
// sums and spectral flux per frame, an adaptive-threshold onset curve, the coarse tempo by its
// autocorrelation, then tempo and phase fitted against the kick envelope.
class BeatTracker {
public:
    static constexpr std::size_t WindowSize = 2048;
    static constexpr std::size_t Hop = 512;
    static constexpr std::size_t Bins = WindowSize / 2 + 1;
    // Tempo hints above this are refused by the callers; the search below stays finite for any
    // hint up to it.
    static constexpr double MaxBpmHint = 1000.0;

    static BeatBands bands(double sampleRate);

    // frameRate in frames per second; a hint above 0 restricts the search to +-6 % around it,
    // anything else (NaN included) means no hint.
    static TempoSearch tempoSearch(double frameRate, double bpmHint);

    // The onset curve: each frame's spectral flux minus the mean flux over the frames within
    // 0.35 s on either side (a half-width of 0.35 x frameRate frames, cut to a whole number and
    // at least 1; near the ends only the frames that exist count), floored at 0.
    static std::vector<double> onsetCurve(const std::vector<float>& flux, double frameRate);

    // mono must hold at least WindowSize samples; sampleRate must be above 0.
    static BeatAnalysis analyze(const std::vector<float>& mono, double sampleRate, double bpmHint);
};

} // namespace Halix
