#pragma once

// One EgaJs script in a Duktape heap of its own, with the limits every script runs under wherever
// its code runs:
//   time    - each call into the heap (the compile, a frame and, when it fails, the building of
//             its error text, and whatever finalizers run meanwhile) under one ScriptDeadline;
//   memory  - the heap's blocks come from a ScriptMemory with its budget (512 MB);
//   the end - no script code: the heap's memory is released block by block instead of by the
//             engine, which would run every finalizer once more. Finalizers thus run inside timed
//             calls or not at all.
// Failures are ErrorException "Duktape JavaScript error" with the engine's text as resources; when
// the deadline ends a call, the text is built without running script code and names the limit.

#include "frostane2022/ScriptDeadline.h"
#include "frostane2022/ScriptMemory.h"

#include <Halix/System/UString.h>

#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Halix {

class EgaJsScript {
public:
    // The text of a script file (a regular file of at most FileReader::maxScriptFileSize bytes),
    // or false with `reason` set ("Permission denied", the size against the bound, ...).
    static bool readSource(const UString& path, std::string& text, std::string& reason);

    // Compiles `text`, up to its first NUL byte, as one function expression (named "function" in
    // the engine's messages). A failure throws, naming `function`. The heap may be made on one
    // thread and used on another, one at a time.
    EgaJsScript(const std::string& text, const char* function);
    // The compile, then attach.
    EgaJsScript(const std::string& text, uint8_t* framebuffer, std::size_t size, const char* function);
    ~EgaJsScript();
    EgaJsScript(const EgaJsScript&) = delete;
    EgaJsScript& operator=(const EgaJsScript&) = delete;

    // Makes one buffer object over `framebuffer` (`size` bytes, which must outlive the script)
    // for every call; once, before the first call.
    void attach(uint8_t* framebuffer, std::size_t size);

    // Calls the function with (seconds, framebuffer, firstFrame); its result is dropped. A script
    // error throws, naming `function`; the script stays usable.
    void call(double seconds, bool firstFrame, const char* function);

    // The most the heap has held at once, in bytes.
    std::size_t getPeakBytes() const { return memory.getPeakBytes(); }

private:
    static void* allocate(void* self, duk_size_t size);
    static void* reallocate(void* self, void* pointer, duk_size_t size);
    static void release(void* self, void* pointer);

    // What a call stopped by the deadline reports, built without the engine.
    std::string describeTimeout() const;
    // Takes the error value off the stack and throws; the deadline is still running.
    [[noreturn]] void throwError(const char* function);

    // The heap's user data is this object; the engine reaches the deadline's checks through it,
    // so the deadline must stay the first member (checked in the constructor).
    ScriptDeadline deadline;
    ScriptMemory memory;
    duk_context* context;
    // Set while the engine runs under a catcher of its own (a compile, a call, a string coercion):
    // only then is an allocation past the deadline refused. Outside one, the engine has nowhere
    // to throw the refusal to but its fatal path, which allocates again to describe it.
    bool engineProtected = false;
};

} // namespace Halix
