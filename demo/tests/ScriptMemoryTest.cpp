// The memory of a script heap while its requests are refused (a call past its time limit): what
// grows is refused, what shrinks never is, since the engine frees and shrinks without a check.

#include "frostane2022/ScriptMemory.h"

#include <duktape.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Halix {
namespace {

bool refuseWhile(void* data)
{
    return *static_cast<bool*>(data);
}

TEST(ScriptMemoryTest, ABlockMadeNoLargerIsNeverRefusedAndOneMadeLargerIs)
{
    struct Case {
        const char* name;
        std::size_t from;
        std::size_t to;
        bool given;
    };
    // Below a megabyte and from one on: the larger blocks are made resident on the way.
    const std::vector<Case> cases = {
        {"smaller", 4096, 64, true},
        {"the same size", 4096, 4096, true},
        {"a large one smaller", std::size_t(3) << 20, 100, true},
        {"larger", 64, 4096, false},
        {"larger, past a megabyte", 4096, std::size_t(3) << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptMemory memory;
        bool refused = false;
        memory.setRefusal(&refuseWhile, &refused);
        auto* block = static_cast<unsigned char*>(memory.allocate(c.from));
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < 64; ++i) {
            block[i] = static_cast<unsigned char>(i + 1);
        }
        const std::size_t usedBefore = memory.getUsedBytes();
        refused = true;
        EXPECT_EQ(memory.allocate(16), nullptr);
        auto* moved = static_cast<unsigned char*>(memory.reallocate(block, c.to));
        EXPECT_EQ(moved != nullptr, c.given);
        if (moved == nullptr) {
            moved = block; // left as it was
            EXPECT_EQ(memory.getUsedBytes(), usedBefore);
        } else {
            EXPECT_EQ(memory.getUsedBytes() - c.to, usedBefore - c.from);
        }
        for (std::size_t i = 0; i < 64; ++i) {
            ASSERT_EQ(moved[i], i + 1) << "byte " << i;
        }
        memory.release(moved);
        EXPECT_EQ(memory.getUsedBytes(), 0u);
    }
}

// The engine's string table halves itself in place when few strings are left in it, then gives
// its memory back with a reallocation it assumes cannot fail. Refusing it left the engine without
// a table (a crash at its next string) when a call ran out of time just after freeing many strings.
//
// The heap's user data stays null: the project's engine reads a non-null one as a deadline.
ScriptMemory* engineMemory = nullptr;

void* engineAllocate(void*, duk_size_t size)
{
    return engineMemory->allocate(size);
}

void* engineReallocate(void*, void* pointer, duk_size_t size)
{
    return engineMemory->reallocate(pointer, size);
}

void engineRelease(void*, void* pointer)
{
    engineMemory->release(pointer);
}

void engineFatal(void*, const char* message)
{
    std::fprintf(stderr, "engine fatal error: %s\n", message);
    std::abort();
}

duk_ret_t pushText(duk_context* context, void* text)
{
    duk_push_string(context, static_cast<const char*>(text));
    return 1;
}

// Interns a new string in a protected call: false when the engine raised an error.
bool intern(duk_context* context, const std::string& text)
{
    const duk_int_t result = duk_safe_call(context, &pushText, const_cast<char*>(text.c_str()), 0, 1);
    duk_pop(context);
    return result == DUK_EXEC_SUCCESS;
}

TEST(ScriptMemoryTest, TheEnginesStringTableShrinksWhileRequestsAreRefused)
{
    ScriptMemory memory;
    bool refused = false;
    memory.setRefusal(&refuseWhile, &refused);
    engineMemory = &memory;
    duk_context* context = duk_create_heap(&engineAllocate, &engineReallocate, &engineRelease, nullptr, &engineFatal);
    ASSERT_NE(context, nullptr);
    // A table grown for 100,000 strings, then emptied but for the 600 left on the stack.
    duk_push_array(context);
    for (duk_uarridx_t i = 0; i < 100000; ++i) {
        duk_push_sprintf(context, "many %u", unsigned(i));
        duk_put_prop_index(context, -2, i);
    }
    duk_pop(context);
    ASSERT_TRUE(duk_check_stack(context, 700));
    for (int i = 0; i < 600; ++i) {
        duk_push_sprintf(context, "kept %d", i);
    }
    // Past the time limit: each kept string freed, then a new one asked for, which is refused. On
    // the way down the count of strings passes a point where the table checks its size.
    refused = true;
    for (int i = 0; i < 600; ++i) {
        duk_pop(context);
        EXPECT_FALSE(intern(context, "new " + std::to_string(i)));
    }
    refused = false;
    // The engine goes on as usual.
    EXPECT_TRUE(intern(context, "after"));
    duk_eval_string(context, "var s = ''; for (var i = 0; i < 3000; i++) s = 'x' + i; s");
    EXPECT_STREQ(duk_get_string(context, -1), "x2999");
    // Like the scripts' heaps, released without the engine's help.
    memory.releaseAll();
    engineMemory = nullptr;
}

} // namespace
} // namespace Halix
