#include "halixdemo/BeatTracker.h"

#include "halixdemo/Fft.h"

#include <Halix/System/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <emmintrin.h>

namespace Halix {

// All arithmetic is in double unless noted, sums run in ascending index order, and every grid
// time is reached by repeated addition of the period: the results are reproducible to the bit.

namespace {

constexpr double TwoPi = 6.283185307179586;

// Bin of frequency f (given as the exact constant f * 2048), truncated, at most 1024.
int bandBin(double frequencyTimesWindow, double sampleRate)
{
    return static_cast<int>(std::min(1024.0, frequencyTimesWindow / sampleRate));
}

// Hann window over 2048 samples whose denominator is 2047, with element 0 set to 0.
std::vector<double> makeWindow()
{
    std::vector<double> window(BeatTracker::WindowSize, 0.0);
    for (std::size_t i = 1; i < window.size(); ++i)
        window[i] = 0.5 - std::cos(static_cast<double>(i) * TwoPi / 2047.0) * 0.5;
    return window;
}

// Sum of max(0, magnitude - previous) in ascending bin order (the rises are formed two at a time,
// branch-free; the sum stays sequential).
float spectralFlux(const double* magnitudes, const double* previous, std::size_t count)
{
    const __m128d zero = _mm_setzero_pd();
    double flux = 0.0;
    std::size_t b = 0;
    for (; b + 2 <= count; b += 2) {
        const __m128d rise = _mm_max_pd(_mm_sub_pd(_mm_loadu_pd(magnitudes + b), _mm_loadu_pd(previous + b)), zero);
        flux += _mm_cvtsd_f64(rise);
        flux += _mm_cvtsd_f64(_mm_unpackhi_pd(rise, rise));
    }
    for (; b < count; ++b)
        flux += std::max(0.0, magnitudes[b] - previous[b]);
    return static_cast<float>(flux);
}

double bandSum(const double* magnitudes, int low, int high)
{
    double sum = 0.0;
    for (int b = low; b <= high; ++b)
        sum += magnitudes[b];
    return sum;
}

// Kick value at the grid time, 0 outside the envelope.
inline double kickAt(const std::vector<float>& kick, double frameRate, double time)
{
    const long index = std::lround(frameRate * time);
    return (index >= 0 && static_cast<std::size_t>(index) < kick.size()) ? static_cast<double>(kick[index]) : 0.0;
}

// Mean kick value over the grid start, start + period, ... below duration; 0 for an empty grid.
double gridMean(const std::vector<float>& kick, double frameRate, double duration, double start, double period)
{
    double sum = 0.0;
    std::size_t points = 0;
    for (double time = start; time < duration; time += period) {
        sum += kickAt(kick, frameRate, time);
        ++points;
    }
    return points == 0 ? 0.0 : sum / static_cast<double>(points);
}

double gridSum(const std::vector<float>& kick, double frameRate, double duration, double start, double period)
{
    double sum = 0.0;
    for (double time = start; time < duration; time += period)
        sum += kickAt(kick, frameRate, time);
    return sum;
}


// The lag with the strictly highest (prior-weighted) autocorrelation score; ties keep the
// shorter lag, i.e. the faster tempo.
double coarseTempo(const std::vector<double>& onset, double frameRate, const TempoSearch& search)
{
    const std::size_t frames = onset.size();
    double coarse = search.defaultBpm;
    double best = -1.0;
    for (std::size_t lag = search.lowestLag; lag <= search.highestLag && lag < frames; ++lag) {
        double score = 0.0;
        for (std::size_t i = 0; i + lag < frames; ++i)
            score += onset[i + lag] * onset[i];
        const double tempo = 60.0 * frameRate / static_cast<double>(lag);
        if (search.tempoPrior) {
            const double l = std::log(tempo / 150.0);
            score *= std::exp(-(l * l) / 0.0648);
        }
        if (best < score) {
            best = score;
            coarse = tempo;
        }
    }
    return coarse;
}

// Candidates coarse - 4, coarse - 3.95, ... (accumulated) up to coarse + 4, each scored by the best
// of 24 phases of its grid mean on the kick envelope. The first scored candidate always replaces
// the coarse tempo (scores are never below 0); later ones only when strictly better, so ties keep
// the slower tempo. Candidates that are not above 0 BPM have no grid and are skipped.
double refineTempo(const std::vector<float>& kick, double frameRate, double duration, double coarse)
{
    double refined = coarse;
    double best = -1.0;
    for (double candidate = coarse - 4.0; candidate <= coarse + 4.0; candidate += 0.05) {
        if (!(candidate > 0.0))
            continue;
        const double period = 60.0 / candidate;
        double score = -1.0;
        for (int p = 0; p < 24; ++p) {
            const double phaseScore =
                gridMean(kick, frameRate, duration, static_cast<double>(p) * period / 24.0, period);
            if (phaseScore > score)
                score = phaseScore;
        }
        if (score > best) {
            best = score;
            refined = candidate;
        }
    }
    return refined;
}

// The earliest of 120 phases with the strictly highest kick sum (0 when all sums are equal).
double beatOffset(const std::vector<float>& kick, double frameRate, double duration, double period)
{
    double offset = 0.0;
    double best = -1.0;
    for (int p = 0; p < 120; ++p) {
        const double start = static_cast<double>(p) * period / 120.0;
        const double sum = gridSum(kick, frameRate, duration, start, period);
        if (sum > best) {
            best = sum;
            offset = start;
        }
    }
    return offset;
}

} // namespace

BeatBands BeatTracker::bands(double sampleRate)
{
    return BeatBands{bandBin(81920.0, sampleRate),   bandBin(245760.0, sampleRate),
                     bandBin(409600.0, sampleRate),  bandBin(4096000.0, sampleRate),
                     bandBin(8192000.0, sampleRate), bandBin(24576000.0, sampleRate)};
}

TempoSearch BeatTracker::tempoSearch(double frameRate, double bpmHint)
{
    TempoSearch search{};
    if (bpmHint > 0.0) {
        search.minBpm = 0.94 * bpmHint;
        search.maxBpm = 1.06 * bpmHint;
        search.tempoPrior = false;
    } else {
        search.minBpm = 118.0;
        search.maxBpm = 185.0;
        search.tempoPrior = true;
    }
    search.defaultBpm = (search.minBpm + search.maxBpm) * 0.5;

    // Rounded outward, so candidates may lie slightly outside the range. A lag of 0 would be an
    // infinite tempo; a tiny hint makes the upper bound huge, which the frame count cuts short.
    const double lowest = std::floor(60.0 * frameRate / search.maxBpm);
    const double highest = std::ceil(60.0 * frameRate / search.minBpm);
    constexpr double LagCeiling = 4503599627370496.0; // 2^52: beyond any frame count
    search.lowestLag = lowest < 1.0 ? 1 : static_cast<std::size_t>(std::min(lowest, LagCeiling));
    search.highestLag = static_cast<std::size_t>(std::min(highest, LagCeiling));
    return search;
}

BeatAnalysis BeatTracker::analyze(const std::vector<float>& mono, double sampleRate, double bpmHint)
{
    HALIX_ASSERT("demo", mono.size() >= WindowSize);
    HALIX_ASSERT("demo", sampleRate > 0.0);

    BeatAnalysis result;
    result.sampleRate = sampleRate;
    result.duration = static_cast<double>(mono.size()) / sampleRate;
    result.frameRate = sampleRate * 0.001953125;
    const std::size_t frames = (mono.size() - WindowSize) / Hop + 1;
    result.frameCount = frames;

    const std::vector<double> window = makeWindow();
    const BeatBands band = bands(sampleRate);
    const Fft fft(WindowSize);

    // Samples are loaded straight into bit-reversed order; the imaginary parts are all 0.
    const std::vector<std::size_t>& permuted = fft.getPermutedIndex();
    std::vector<double> re(WindowSize);
    std::vector<double> im(WindowSize);
    std::vector<double> magnitudeA(Bins, 0.0);
    std::vector<double> magnitudeB(Bins, 0.0);
    double* magnitudes = magnitudeA.data();
    double* previous = magnitudeB.data();
    result.kick.resize(frames);
    result.mid.resize(frames);
    result.high.resize(frames);
    std::vector<float> flux(frames);

    for (std::size_t i = 0; i < frames; ++i) {
        const float* samples = mono.data() + i * Hop;
        for (std::size_t j = 0; j < WindowSize; ++j)
            re[permuted[j]] = window[j] * static_cast<double>(samples[j]);
        fft.transformPermutedReal(re.data(), im.data());
        fft.magnitudes(re.data(), im.data(), magnitudes, Bins);

        const float frameFlux = spectralFlux(magnitudes, previous, Bins);
        result.kick[i] = static_cast<float>(bandSum(magnitudes, band.kickLow, band.kickHigh));
        result.mid[i] = static_cast<float>(bandSum(magnitudes, band.midLow, band.midHigh));
        result.high[i] = static_cast<float>(bandSum(magnitudes, band.highLow, band.highHigh));
        flux[i] = frameFlux;
        std::swap(magnitudes, previous);
    }

    const std::vector<double> onset = onsetCurve(flux, result.frameRate);
    result.coarseBpm = coarseTempo(onset, result.frameRate, tempoSearch(result.frameRate, bpmHint));
    result.bpm = refineTempo(result.kick, result.frameRate, result.duration, result.coarseBpm);
    const double period = 60.0 / result.bpm;
    result.beatOffset = beatOffset(result.kick, result.frameRate, result.duration, period);

    for (double time = result.beatOffset; time < result.duration; time += period)
        result.beats.push_back(time);
    return result;
}

std::vector<double> BeatTracker::onsetCurve(const std::vector<float>& flux, double frameRate)
{
    const long long count = static_cast<long long>(flux.size());
    const long long halfWidth = std::max<long long>(1, static_cast<long long>(0.35 * frameRate));
    std::vector<double> onset(flux.size(), 0.0);
    for (long long j = 0; j < count; ++j) {
        const long long lo = std::max<long long>(0, j - halfWidth);
        const long long hi = std::min<long long>(count - 1, j + halfWidth);
        double sum = 0.0;
        for (long long k = lo; k <= hi; ++k)
            sum += static_cast<double>(flux[k]);
        const double mean = sum / static_cast<double>(hi - lo + 1);
        onset[j] = std::max(0.0, static_cast<double>(flux[j]) - mean);
    }
    return onset;
}

} // namespace Halix
