/*
 * Turns a music file into a beats file. The tempo hint and the output's folder are checked before
 * any decoding. The input is decoded to one mono float vector, which goes with its sample rate and
 * the hint to BeatTracker::analyze. The kick, mid and high envelopes are then scaled to 0..1 and
 * copied with the tempo and the grid into a BeatsFile, which BeatsFileWriter writes. Each failure
 * on the way becomes an ErrorException of component "demo".
 */
#include "halixdemo/BeatAnalyzer.h"

#include "halixdemo/BeatTracker.h"
#include "halixdemo/BeatsFileWriter.h"
#include "halixdemo/MusicDecoder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace Halix {

namespace {

// Scales values by their percentile value (the sorted element at (count - 1) * percentile,
// truncated; at least 1e-9) and clamps them to 0..1, in 32-bit float. The sort works on a copy:
// the values keep their time order.
void normalizeEnvelope(std::vector<float>& values, double percentile)
{
    // Without this return, `sorted.size() - 1` would wrap to the largest size_t on an empty vector
    // and index far out of range.
    if (values.empty())
        return;
    std::vector<float> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    // Example: with 100 values and a percentile of 0.98, the index is 99 * 0.98 = 97.02, truncated
    // to 97. The two values above it are clipped to 1 if they exceed it.
    float reference = sorted[static_cast<std::size_t>(static_cast<double>(sorted.size() - 1) * percentile)];
    // The negated test also catches a zero, negative or NaN reference, so no value is divided by
    // zero.
    if (!(reference > 1e-9f))
        reference = 1e-9f;
    for (float& v : values) {
        float scaled = v / reference;
        if (scaled < 0.0f)
            scaled = 0.0f;
        if (scaled > 1.0f)
            scaled = 1.0f;
        v = scaled;
    }
}

// The output's folder must exist and take new files (the beats file is written through a
// temporary beside it), and the output must not be a folder; false with the reason otherwise.
bool outputIsWritable(const UString& outputFile, std::string& reason)
{
    const std::filesystem::path output(outputFile.c_str());
    std::error_code error;
    // The error_code overloads do not throw; on an error they answer false. An output that does
    // not exist yet passes this test.
    if (std::filesystem::is_directory(output, error)) {
        reason = "it is a folder";
        return false;
    }
    // A bare name such as "beats.json" has no parent, so "." is checked. For "out/beats.json" the
    // folder checked is "out".
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, error)) {
        reason = "no folder " + folder.string();
        return false;
    }
    // W_OK lets a new entry be created in the folder, and X_OK lets it be reached.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int analyzeBeats(const UString& inputFile, const UString& outputFile, double bpmHint)
{
    LOG_INFO("demo", "beat analysis: input \"" << inputFile << "\" -> \"" << outputFile << "\" (bpmHint=" << bpmHint
                                                << ")");
    // Far above any musical tempo; keeps the lags and grid periods of the search finite.
    if (bpmHint > BeatTracker::MaxBpmHint)
        throw ErrorException("demo", "Tempo hint out of range (0 to 1000 BPM).", __PRETTY_FUNCTION__, __FILE__,
                             __LINE__, inputFile.c_str());

    std::string reason;
    // Checked before decoding, so a bad output fails before any time is spent on the input.
    if (!outputIsWritable(outputFile, reason))
        throw ErrorException("demo", "Could not open output beats file for writing.", __PRETTY_FUNCTION__, __FILE__,
                             __LINE__, std::string(outputFile.c_str()) + " (" + reason + ")");

    std::vector<float> mono;
    double sampleRate = 0.0;
    {
        MusicDecoder decoder;
        if (!decoder.open(inputFile)) {
            std::error_code error;
            // Existence is asked only after open failed, to choose between the two messages. A
            // failed check also counts as missing, because exists answers false on an error.
            const bool missing = !std::filesystem::exists(std::filesystem::path(inputFile.c_str()), error);
            throw ErrorException("demo",
                                 missing ? "Could not find music file."
                                         : "Could not open music file for decoding (BASS_StreamCreateFile).",
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                 std::string(inputFile.c_str()) + " (" + decoder.getError().c_str() + ")");
        }
        LOG_INFO("demo", "decoding: " << decoder.getSampleRate() << " Hz, " << decoder.getChannels() << " ch");
        sampleRate = static_cast<double>(decoder.getSampleRate());
        // Only bad_alloc is translated here; any other exception from decoding passes on
        // unchanged.
        try {
            decoder.decodeMono(mono);
        } catch (const std::bad_alloc&) {
            throw ErrorException("demo", "Not enough memory to decode the music file.", __PRETTY_FUNCTION__, __FILE__,
                                 __LINE__, inputFile.c_str());
        }
        if (decoder.isTooLong())
            throw ErrorException("demo", "Could not decode music file.", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                 std::string(inputFile.c_str()) + " (" + decoder.getError().c_str() + ")");
    }
    // Input shorter than one analysis window is refused before BeatTracker sees it.
    if (mono.size() < BeatTracker::WindowSize)
        throw ErrorException("demo", "Decoded audio is too short to analyze.", __PRETTY_FUNCTION__, __FILE__,
                             __LINE__, inputFile.c_str());

    BeatAnalysis analysis = BeatTracker::analyze(mono, sampleRate, bpmHint);
    // Swapping with an empty vector gives back the samples' storage, where clear would keep it.
    // The decoded audio is not needed after the analysis.
    std::vector<float>().swap(mono);
    LOG_INFO("demo", "tempo: coarse " << analysis.coarseBpm << " bpm -> refined " << analysis.bpm << " bpm");

    // Scaling by the 98th percentile lets a few loud peaks clip at 1 instead of pressing every
    // other value toward 0.
    normalizeEnvelope(analysis.kick, 0.98);
    normalizeEnvelope(analysis.mid, 0.98);
    normalizeEnvelope(analysis.high, 0.98);

    LOG_INFO("demo", "beat analysis result: bpm=" << analysis.bpm << " offset=" << analysis.beatOffset
                                                   << "s beats=" << analysis.beats.size()
                                                   << " frames=" << analysis.frameCount
                                                   << " dur=" << analysis.duration << "s");

    BeatsFile file;
    file.source = inputFile;
    file.sampleRate = analysis.sampleRate;
    file.duration = analysis.duration;
    file.bpm = analysis.bpm;
    file.beatOffset = analysis.beatOffset;
    file.frameRate = analysis.frameRate;
    file.frameCount = analysis.frameCount;
    // The envelopes and beats are moved, not copied, because `analysis` is not read again.
    file.kick = std::move(analysis.kick);
    file.mid = std::move(analysis.mid);
    file.high = std::move(analysis.high);
    file.beats = std::move(analysis.beats);

    // All three results are handled: Written goes on to the log line, and the two failures throw
    // with the output name.
    switch (BeatsFileWriter::save(outputFile, BeatsFileWriter::format(file))) {
    case BeatsFileWriter::Result::Written:
        break;
    case BeatsFileWriter::Result::CannotOpen:
        throw ErrorException("demo", "Could not open output beats file for writing.", __PRETTY_FUNCTION__, __FILE__,
                             __LINE__, outputFile.c_str());
    case BeatsFileWriter::Result::WriteFailed:
        throw ErrorException("demo", "Could not write output beats file.", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                             outputFile.c_str());
    }

    LOG_INFO("demo", "beat analysis: wrote \"" << outputFile << "\"");
    // Success always returns 0; every failure leaves by an exception instead.
    return 0;
}

} // namespace Halix
