#include "frostane2022/ScriptMemory.h"

#include <cstdlib>

namespace Halix {

namespace {

std::size_t heapBudget = std::size_t(512) << 20;

// Blocks from this size on are made resident in steps of it.
constexpr std::size_t residentStep = std::size_t(1) << 20;
// Writing one byte in each of these is enough to fault every page in; larger pages take a few
// writes more.
constexpr std::size_t pageSize = 4096;

} // namespace

// Precedes every block handed out; keeps the payload aligned as malloc's own.
struct alignas(alignof(std::max_align_t)) ScriptMemory::Block {
    Block* previous;
    Block* next;
    std::size_t size; // with this header
};

std::size_t ScriptMemory::getBudget()
{
    return heapBudget;
}

void ScriptMemory::setBudget(std::size_t bytes)
{
    heapBudget = bytes;
}

ScriptMemory::ScriptMemory()
    : refusal(nullptr)
    , refusalData(nullptr)
    , blocks(nullptr)
    , budget(heapBudget)
    , used(0)
    , peak(0)
{}

ScriptMemory::~ScriptMemory()
{
    releaseAll();
}

bool ScriptMemory::fits(std::size_t more) const
{
    return more <= budget && used <= budget - more;
}

void ScriptMemory::setRefusal(Refusal function, void* data)
{
    refusal = function;
    refusalData = data;
}

bool ScriptMemory::isRefused() const
{
    return refusal != nullptr && refusal(refusalData);
}

bool ScriptMemory::makeResident(unsigned char* begin, std::size_t size) const
{
    for (std::size_t offset = 0; offset < size; offset += pageSize) {
        if (offset % residentStep == 0 && offset != 0 && isRefused()) {
            return false;
        }
        // The block is the engine's to fill; its bytes are undefined until it does.
        static_cast<volatile unsigned char*>(begin)[offset] = 0;
    }
    return true;
}

void ScriptMemory::link(Block* block)
{
    block->previous = nullptr;
    block->next = blocks;
    if (blocks != nullptr) {
        blocks->previous = block;
    }
    blocks = block;
    used += block->size;
    if (used > peak) {
        peak = used;
    }
}

void ScriptMemory::unlink(Block* block)
{
    if (block->previous != nullptr) {
        block->previous->next = block->next;
    } else {
        blocks = block->next;
    }
    if (block->next != nullptr) {
        block->next->previous = block->previous;
    }
    used -= block->size;
}

void* ScriptMemory::allocate(std::size_t size)
{
    if (size > budget || isRefused()) {
        return nullptr;
    }
    const std::size_t total = sizeof(Block) + size;
    if (!fits(total)) {
        return nullptr;
    }
    Block* block = static_cast<Block*>(std::malloc(total));
    if (block == nullptr) {
        return nullptr;
    }
    if (total >= residentStep && !makeResident(reinterpret_cast<unsigned char*>(block), total)) {
        std::free(block);
        return nullptr;
    }
    block->size = total;
    link(block);
    return block + 1;
}

void* ScriptMemory::reallocate(void* pointer, std::size_t size)
{
    if (pointer == nullptr) {
        return allocate(size);
    }
    if (size == 0) {
        release(pointer);
        return nullptr;
    }
    Block* block = static_cast<Block*>(pointer) - 1;
    const std::size_t total = sizeof(Block) + size;
    // A block made no larger takes nothing: neither the budget nor a refusal stops it, and the
    // engine counts on that (its string table shrinks in place, then reallocates without a check).
    const bool grows = total > block->size;
    if (grows && (size > budget || isRefused() || !fits(total - block->size))) {
        return nullptr;
    }
    // Out of the list while realloc may move it; back in, moved or not, either way.
    unlink(block);
    Block* moved = static_cast<Block*>(std::realloc(block, total));
    if (moved == nullptr) {
        link(block);
        // A block too large for what it holds now still holds it.
        return grows ? nullptr : pointer;
    }
    moved->size = total;
    link(moved);
    return moved + 1;
}

void ScriptMemory::release(void* pointer)
{
    if (pointer == nullptr) {
        return;
    }
    Block* block = static_cast<Block*>(pointer) - 1;
    unlink(block);
    std::free(block);
}

void ScriptMemory::releaseAll()
{
    while (blocks != nullptr) {
        Block* next = blocks->next;
        std::free(blocks);
        blocks = next;
    }
    used = 0;
}

} // namespace Halix
