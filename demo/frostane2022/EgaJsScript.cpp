#include "frostane2022/EgaJsScript.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>

#include <cstddef>
#include <type_traits>

#if !defined(DUK_VERSION) || DUK_VERSION < 20700L
#error "The EgaJs part needs Duktape 2.7 or later (DUK_VERSION 20700)."
#endif

namespace Halix {

namespace {

constexpr const char* component = "halix-3d";

// The per-frame arguments besides the buffer object.
struct FrameArguments {
    double seconds;
    bool firstFrame;
};

// Runs inside duk_safe_call with the compiled function and the framebuffer object on top of the
// stack; calls the function with (seconds, framebuffer, firstFrame) and leaves its result.
duk_ret_t callFunction(duk_context* ctx, void* userData)
{
    const FrameArguments& arguments = *static_cast<const FrameArguments*>(userData);
    duk_push_number(ctx, arguments.seconds);
    duk_swap_top(ctx, -2);
    duk_push_boolean(ctx, arguments.firstFrame ? 1 : 0);
    duk_call(ctx, 3);
    return 1;
}

// The engine's fatal-error handler. Every compile and call runs protected, so only an engine
// failure outside those (e.g. out of memory while pushing an argument) reaches it.
[[noreturn]] void engineFailure(void* /*userData*/, const char* message)
{
    throw ErrorException(component, "Duktape JavaScript error", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                         message ? message : "");
}

} // namespace

bool EgaJsScript::readSource(const UString& path, std::string& text, std::string& reason)
{
    return FileReader::read(path, text, reason, FileReader::maxScriptFileSize);
}

EgaJsScript::EgaJsScript(const std::string& text, const char* function)
    : context(nullptr)
{
    static_assert(std::is_standard_layout_v<EgaJsScript> && offsetof(EgaJsScript, deadline) == 0,
                  "the engine reaches the deadline through the heap's user data");
    memory.setRefusal(
        [](void* self) {
            EgaJsScript& script = *static_cast<EgaJsScript*>(self);
            return script.engineProtected && script.deadline.isPast();
        },
        this);
    context = duk_create_heap(&EgaJsScript::allocate, &EgaJsScript::reallocate, &EgaJsScript::release, this,
                              engineFailure);
    if (context == nullptr) {
        throw ErrorException(component, "Cannot create duktape context!", function, __FILE__, __LINE__, "");
    }
    deadline.start();
    duk_push_string(context, text.c_str());
    duk_push_string(context, "function");
    engineProtected = true;
    const duk_int_t compiled = duk_pcompile(context, DUK_COMPILE_FUNCTION);
    engineProtected = false;
    if (compiled != 0) {
        throwError(function);
    }
    deadline.stop();
}

EgaJsScript::EgaJsScript(const std::string& text, uint8_t* framebuffer, std::size_t size, const char* function)
    : EgaJsScript(text, function)
{
    attach(framebuffer, size);
}

void EgaJsScript::attach(uint8_t* framebuffer, std::size_t size)
{
    // One buffer object over the framebuffer for the script's life, above the function: the frames
    // then push no new engine objects.
    deadline.start();
    duk_push_external_buffer(context);
    duk_config_buffer(context, -1, framebuffer, static_cast<duk_size_t>(size));
    deadline.stop();
}

EgaJsScript::~EgaJsScript()
{
    // No duk_destroy_heap: it would run the finalizers of every object left, untimed. The engine
    // holds nothing but this memory (the framebuffer is the caller's).
    memory.releaseAll();
}

void EgaJsScript::call(double seconds, bool firstFrame, const char* function)
{
    FrameArguments arguments{seconds, firstFrame};
    deadline.start();
    duk_dup(context, -2);
    duk_dup(context, -2);
    engineProtected = true;
    const duk_int_t called = duk_safe_call(context, callFunction, &arguments, 2, 1);
    engineProtected = false;
    if (called != DUK_EXEC_SUCCESS) {
        throwError(function);
    }
    // Dropping the result may run finalizers: still inside the call's time, and a call that ran out
    // of it fails even when the finalizers swallowed the timeout.
    duk_pop(context);
    const bool expired = deadline.hasExpired();
    deadline.stop();
    if (expired) {
        throw ErrorException(component, "Duktape JavaScript error", function, __FILE__, __LINE__,
                             describeTimeout().c_str());
    }
}

std::string EgaJsScript::describeTimeout() const
{
    return "RangeError: execution timeout (the call ran longer than " + deadline.describeLimit() + ")";
}

void EgaJsScript::throwError(const char* function)
{
    std::string message;
    if (!deadline.hasExpired()) {
        // May run script code (toString, getters, Proxy traps) until the deadline stops it; the
        // engine then falls back to a text of its own.
        engineProtected = true;
        message = duk_safe_to_string(context, -1);
        engineProtected = false;
    }
    // Dropping the value may run its finalizer.
    duk_pop(context);
    if (deadline.hasExpired()) {
        // The value may have been anything the script left; only the engine's own error is known.
        message = describeTimeout();
    }
    deadline.stop();
    throw ErrorException(component, "Duktape JavaScript error", function, __FILE__, __LINE__, message.c_str());
}

void* EgaJsScript::allocate(void* self, duk_size_t size)
{
    return static_cast<EgaJsScript*>(self)->memory.allocate(size);
}

void* EgaJsScript::reallocate(void* self, void* pointer, duk_size_t size)
{
    return static_cast<EgaJsScript*>(self)->memory.reallocate(pointer, size);
}

void EgaJsScript::release(void* self, void* pointer)
{
    static_cast<EgaJsScript*>(self)->memory.release(pointer);
}

} // namespace Halix
