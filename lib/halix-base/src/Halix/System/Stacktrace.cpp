/*
 * Captures the calling thread's stack with backtrace and formats each frame text as an aligned
 * line with a demangled C++ name where one can be had. getStacktrace takes the addresses and their
 * symbol texts. formatStacktrace splits each text into module, function, offset and address, and
 * pads the module column to the widest module name. logErrStacktrace writes the result to the
 * logger's error stream.
 */
#include <Halix/System/Stacktrace.h>

#include <Halix/System/Logger.h>

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace Halix {

namespace {

// Frames deeper than this are not captured.
constexpr int MaxFrames = 1024;
constexpr size_t MinModuleWidth = 2;

// The four pieces of one frame text shaped "module(function+offset) [address]".
struct FramePieces
{
    std::string module;
    std::string function;
    std::string offset;
    std::string address;
};

// Each delimiter is searched after the previous one; once one is missing, it and every later
// piece stay empty.
FramePieces splitFrame(const std::string& frame)
{
    FramePieces pieces;
    // A frame with no '(' yields all-empty pieces, so its line shows only padding, "(+) []".
    const size_t open = frame.find('(');
    if (open == std::string::npos)
    {
        return pieces;
    }
    pieces.module = frame.substr(0, open);
    const size_t plus = frame.find('+', open + 1);
    if (plus == std::string::npos)
    {
        return pieces;
    }
    pieces.function = frame.substr(open + 1, plus - open - 1);
    const size_t close = frame.find(')', plus + 1);
    if (close == std::string::npos)
    {
        return pieces;
    }
    pieces.offset = frame.substr(plus + 1, close - plus - 1);
    const size_t bracket = frame.find('[', close + 1);
    if (bracket == std::string::npos)
    {
        return pieces;
    }
    const size_t endBracket = frame.find(']', bracket + 1);
    if (endBracket == std::string::npos)
    {
        return pieces;
    }
    pieces.address = frame.substr(bracket + 1, endBracket - bracket - 1);
    return pieces;
}

// The width is one more than the longest text before '(': "libc.so.6(" gives 10. Frames without
// '(' are ignored.
size_t moduleWidth(const char* const* frames, int count)
{
    size_t width = MinModuleWidth;
    for (int i = 0; i < count; ++i)
    {
        const char* open = std::strchr(frames[i], '(');
        if (open != nullptr)
        {
            width = std::max(width, static_cast<size_t>(open - frames[i]) + 1);
        }
    }
    return width;
}

} // namespace

UString formatStacktrace(const char* const* frames, int count, bool header)
{
    const size_t width = moduleWidth(frames, count);
    std::ostringstream text;
    if (header)
    {
        text << "Stack trace:" << '\n';
    }
    for (int i = 0; i < count; ++i)
    {
        const FramePieces pieces = splitFrame(frames[i]);
        // std::left stays set on the stream, so every later field is left-aligned as well.
        text << std::left << std::setw(static_cast<int>(width)) << pieces.module << ' ';
        // The name is handed over as its own string, so no length is too long.
        int status = 0;
        // __cxa_demangle returns a malloc'd string, so std::free releases it; a name that is not
        // validly mangled gives a non-zero status and no buffer.
        const std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(pieces.function.c_str(), nullptr, nullptr, &status), &std::free);
        if (status == 0 && demangled)
        {
            text << demangled.get() << ' ';
        }
        else if (!pieces.function.empty())
        {
            // Falls back to the raw symbol; an empty function, as from a frame without '+', prints
            // nothing at all.
            text << pieces.function << ' ';
        }
        text << "(+" << pieces.offset << ") " << '[' << pieces.address << ']' << '\n';
    }
    UString result;
    result.append(text.str());
    return result;
}

UString getStacktrace(bool header)
{
    void* addresses[MaxFrames];
    const int count = backtrace(addresses, MaxFrames);
    // backtrace_symbols returns one malloc'd block holding the pointers and their strings, so
    // freeing the array releases everything.
    const std::unique_ptr<char*, void (*)(void*)> frames(backtrace_symbols(addresses, count), &std::free);
    if (!frames)
    {
        // No frame texts to be had (out of memory): the trace is its header alone.
        return formatStacktrace(nullptr, 0, header);
    }
    return formatStacktrace(frames.get(), count, header);
}

void logErrStacktrace(bool logEntry)
{
    if (logEntry)
    {
        // The header goes out as a log entry, and the trace itself, without its own header, goes
        // straight to the error stream.
        LOG_ERROR_AT_SOURCE("halix-base", "Stack trace:");
    }
    std::ostream& out = Logger::instance().getErr();
    out << getStacktrace(false) << std::endl << std::endl << std::flush;
}

} // namespace Halix
