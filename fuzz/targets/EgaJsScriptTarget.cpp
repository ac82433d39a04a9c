#include "FuzzTargets.h"

#include <duktape.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Halix::Fuzz {

namespace {

// Compiles run protected, so the engine gives up only on its own failure (out of memory, an
// internal error): a fault of the engine, reported as a crash.
[[noreturn]] void engineFailure(void* /*userData*/, const char* message)
{
    std::fprintf(stderr, "Duktape fatal error: %s\n", message != nullptr ? message : "");
    std::abort();
}

} // namespace

// The part's compile step: the script text up to its first NUL byte as one function expression,
// named "function" in the engine's messages, in a heap of its own. A syntax error is the script's
// fault and is reported by the part, so it is a normal outcome here.
int fuzzEgaJsScript(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    duk_context* const context = duk_create_heap(nullptr, nullptr, nullptr, nullptr, engineFailure);
    if (context == nullptr) {
        std::abort();
    }
    duk_push_string(context, script.c_str());
    duk_push_string(context, "function");
    if (duk_pcompile(context, DUK_COMPILE_FUNCTION) != 0) {
        // The part turns the error into its message.
        duk_safe_to_string(context, -1);
    }
    duk_destroy_heap(context);
    return 0;
}

} // namespace Halix::Fuzz
