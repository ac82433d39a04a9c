#pragma once

// Private to the demo program: the beats file ("HalixBeats01") as the beat analyser writes it.

#include <Halix/System/UString.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Halix {

struct BeatsFile {
    UString source; // the input file name as given, not normalised
    double sampleRate = 0.0;
    double duration = 0.0;
    double bpm = 0.0;
    double beatOffset = 0.0;
    double frameRate = 0.0;
    std::size_t frameCount = 0;
    std::vector<float> kick; // normalised envelopes, one value per frame
    std::vector<float> mid;
    std::vector<float> high;
    std::vector<double> beats;
};

// Writes the fixed 15-line layout: one member per line in a fixed order, "%.0f" sample rate,
// "%.4f" duration, tempo and offset, "%.6f" frame rate, every array value "%.4f" (envelopes
// widened to double first), beatsPerBar always 4. Lines end in a line feed, the last one too.
class BeatsFileWriter {
public:
    enum class Result {
        Written,
        CannotOpen,  // no temporary could be created next to the file, or it could not be renamed onto it
        WriteFailed, // a write or the close failed; the temporary is gone, the file untouched
    };

    static std::string format(const BeatsFile& file);

    // The source name as a JSON string body: quotation mark and reverse solidus escaped, bytes
    // below 0x20 and bytes that are not part of a valid UTF-8 sequence as \u00XX (so the file is
    // always valid JSON), everything else copied.
    static std::string escapeSource(const std::string& bytes);

    // Writes text to a new temporary file in the folder of fileName (permission bits 0666 minus
    // the umask), checks every write and the close, and only then renames it onto fileName.
    // On failure nothing is left behind and an existing file stays as it was.
    static Result save(const UString& fileName, const std::string& text);
};

} // namespace Halix
