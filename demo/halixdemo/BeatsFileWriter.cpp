/*
 * Turns a BeatsFile into its fixed JSON text, and writes a text to disk so that the target is
 * replaced in one step or not at all. format builds the text, using appendFormatted and
 * appendArray for numbers and escapeSource for the source name. save goes through createTemporary,
 * writeAll and close, then renames the temporary onto the target. The two functions share no
 * state; the only state across calls is the process-wide counter that names temporaries.
 */
#include "halixdemo/BeatsFileWriter.h"

#include <utf8.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace Halix {

namespace {

// JSON has no NaN or infinity: a float WAV holding such samples would otherwise turn the whole
// file unreadable, so a non-finite value is written as 0.
void appendFormatted(std::string& out, const char* format, double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[64];
    // snprintf returns the length the full text needs, so a result below the buffer size means
    // nothing was cut. For example, "%.4f" of 120.5 gives "120.5000", length 8.
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(length));
        return;
    }
    // Only values of more than 40 integer digits get here.
    std::string wide(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(wide.data(), wide.size(), format, value);
    out.append(wide.data(), static_cast<std::size_t>(length));
}

template <typename T>
void appendArray(std::string& out, const char* key, const std::vector<T>& values, bool last)
{
    out += " \"";
    out += key;
    out += "\": [";
    // Values are separated by commas without spaces, all on the member's own line.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        appendFormatted(out, "%.4f", static_cast<double>(values[i]));
    }
    // Only the last member leaves out the trailing comma, which JSON does not allow before the
    // closing brace.
    out += last ? "]\n" : "],\n";
}

void appendEscapedByte(std::string& out, unsigned char byte)
{
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[byte >> 4];
    out += hex[byte & 0x0f];
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // write may accept fewer bytes than asked, so the loop moves past what was written and
        // retries the rest; an EINTR interruption is retried without losing data.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Creates "<fileName>.tmp-<pid>-<n>" exclusively; -1 when no such file can be created.
int createTemporary(const std::string& fileName, std::string& temporaryName)
{
    // All calls in the process share this counter, so concurrent saves of the same name get
    // different suffixes; the pid keeps separate processes apart.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = fileName + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-"
                        + std::to_string(counter.fetch_add(1));
        // O_EXCL makes open fail with EEXIST instead of reusing a file that is already there, so a
        // leftover temporary is never overwritten; any other error ends the attempts at once.
        const int fd = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::string BeatsFileWriter::escapeSource(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    auto it = bytes.begin();
    while (it != bytes.end()) {
        const auto invalid = utf8::find_invalid(it, bytes.end());
        for (; it != invalid; ++it) {
            const unsigned char byte = static_cast<unsigned char>(*it);
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += static_cast<char>(byte);
            } else if (byte < 0x20) {
                appendEscapedByte(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
        }
        if (it != bytes.end()) {
            appendEscapedByte(out, static_cast<unsigned char>(*it));
            ++it;
        }
    }
    return out;
}

std::string BeatsFileWriter::format(const BeatsFile& file)
{
    std::string out;
    // The reservation is an estimate of about 8 characters per array value plus the fixed members;
    // a longer text simply grows the string.
    out.reserve(512 + 8 * (file.kick.size() + file.mid.size() + file.high.size() + file.beats.size()));
    out += "{\n";
    out += " \"format\": \"HalixBeats01\",\n";
    out += " \"source\": \"";
    out += escapeSource(file.source.c_str());
    out += "\",\n";
    out += " \"sampleRate\": ";
    appendFormatted(out, "%.0f", file.sampleRate);
    out += ",\n \"duration\": ";
    appendFormatted(out, "%.4f", file.duration);
    out += ",\n \"bpm\": ";
    appendFormatted(out, "%.4f", file.bpm);
    out += ",\n \"beatOffset\": ";
    appendFormatted(out, "%.4f", file.beatOffset);
    // beatsPerBar is written as the literal 4 and is not taken from the file.
    out += ",\n \"beatsPerBar\": 4,\n \"frameRate\": ";
    appendFormatted(out, "%.6f", file.frameRate);
    out += ",\n \"frameCount\": ";
    out += std::to_string(file.frameCount);
    out += ",\n";
    appendArray(out, "kick", file.kick, false);
    appendArray(out, "mid", file.mid, false);
    appendArray(out, "high", file.high, false);
    appendArray(out, "beats", file.beats, true);
    out += "}\n";
    return out;
}

BeatsFileWriter::Result BeatsFileWriter::save(const UString& fileName, const std::string& text)
{
    const std::string name = fileName.c_str();
    std::string temporaryName;
    // The temporary is named after the target, so it lies in the same folder and the later rename
    // stays within one file system.
    const int fd = createTemporary(name, temporaryName);
    if (fd < 0)
        return Result::CannotOpen;

    const bool written = writeAll(fd, text.data(), text.size());
    // close is checked as well, because a write error may only be reported at close. On either
    // failure the temporary is removed and the target is left untouched.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporaryName.c_str());
        return Result::WriteFailed;
    }
    // rename replaces an existing target in one step, so readers see either the old file or the
    // complete new one.
    if (::rename(temporaryName.c_str(), name.c_str()) != 0) {
        ::unlink(temporaryName.c_str());
        return Result::CannotOpen;
    }
    return Result::Written;
}

} // namespace Halix
