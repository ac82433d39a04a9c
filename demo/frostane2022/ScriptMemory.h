#pragma once

// The memory of one EgaJs script heap: every block Duktape asks for is counted against a budget and
// kept in a list, so the whole heap can be released without the engine's help.
//
// A request that would take the heap past its budget fails (a null pointer); Duktape then
// collects garbage, tries once more and, failing again, raises its "alloc failed" error in the
// script. The budget is 512 MB unless a test changed it; a heap keeps the budget it was made with.
//
// The owner may also refuse requests (a script call past its time limit): every request for more
// memory asks first, and a new block of a megabyte or more is made resident (a byte of every page
// written) a megabyte at a time, asking again before each, so that the deadline also ends the page
// faults of a large block, which on a busy machine take longer than the engine's filling or copying
// of it. A block made smaller is never refused: the engine takes that for granted.

#include <cstddef>

namespace Halix {

class ScriptMemory {
public:
    static std::size_t getBudget();
    static void setBudget(std::size_t bytes);

    // Whether to refuse a request now, given the owner's data.
    using Refusal = bool (*)(void* data);

    ScriptMemory();
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    // malloc, realloc and free with the budget. reallocate(nullptr, n) allocates; reallocate(p, 0)
    // releases p and returns null; a reallocation to a size no larger never fails. A failed request
    // leaves the heap as it was.
    void* allocate(std::size_t size);
    void* reallocate(void* pointer, std::size_t size);
    void release(void* pointer);
    // From now on requests are refused while `refusal(data)` is true.
    void setRefusal(Refusal refusal, void* data);

    // Frees every block still held: the end of the heap.
    void releaseAll();

    // Bytes held now and at most so far, block bookkeeping included.
    std::size_t getUsedBytes() const { return used; }
    std::size_t getPeakBytes() const { return peak; }

private:
    struct Block;

    bool fits(std::size_t more) const;
    bool isRefused() const;
    // Writes a byte of each page of [begin, begin + size); false when refused on the way.
    bool makeResident(unsigned char* begin, std::size_t size) const;
    void link(Block* block);
    void unlink(Block* block);

    Refusal refusal;
    void* refusalData;
    Block* blocks;
    std::size_t budget;
    std::size_t used;
    std::size_t peak;
};

} // namespace Halix
