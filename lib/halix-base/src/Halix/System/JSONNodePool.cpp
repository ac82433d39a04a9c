// JSONNodePool: per-thread slabs of tree pieces with a live count each.

#include "JSONNodePool.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)

void* JSONNodePool::allocate(std::size_t bytes)
{
    return ::operator new(bytes);
}

void JSONNodePool::release(void* piece) noexcept
{
    ::operator delete(piece);
}

#else

namespace {

// A slab is aligned to its size, so a piece finds its slab by masking its address. Every aligned
// request for a new slab makes the heap merge its freed small blocks first; at 32 KB that merging
// took a seventh of a parse, at 256 KB it is rare. The last slab's unused rest stays below a
// twentieth of a 2 MB document's tree.
constexpr std::size_t slabSize = 256 * 1024;
constexpr std::size_t pieceAlign = 16;

// At the start of every slab. `balance` is minus the pieces released until the owning thread
// retires the slab (it takes no more pieces from it), which adds the number it handed out; the
// release or retirement that brings it to 0 frees the slab.
struct SlabHeader {
    std::atomic<std::int64_t> balance{0};
};

constexpr std::size_t firstPiece = (sizeof(SlabHeader) + pieceAlign - 1) / pieceAlign * pieceAlign;

// The thread's open slab. Plain data, so that the hot path reads it without any set-up check;
// the library is loaded with the program, so its thread data can sit in the static block.
struct OpenSlab {
    char* slab;
    std::size_t used;
    std::int64_t handedOut;
};

__attribute__((tls_model("initial-exec"))) thread_local OpenSlab open = {nullptr, 0, 0};

void freeSlab(char* slab) noexcept
{
    reinterpret_cast<SlabHeader*>(slab)->~SlabHeader();
    ::operator delete(slab, std::align_val_t(slabSize));
}

void retire(OpenSlab& current) noexcept
{
    if (current.slab == nullptr) {
        return;
    }
    auto* header = reinterpret_cast<SlabHeader*>(current.slab);
    if (header->balance.fetch_add(current.handedOut, std::memory_order_acq_rel) + current.handedOut == 0) {
        freeSlab(current.slab);
    }
    current = {nullptr, 0, 0};
}

// Retires the open slab when its thread ends; armed when the thread opens its first slab.
struct ThreadExit {
    bool armed = false;
    ~ThreadExit() { retire(open); }
};

thread_local ThreadExit threadExit;

void* allocateSlow(std::size_t bytes)
{
    retire(open);
    threadExit.armed = true;
    char* slab = static_cast<char*>(::operator new(slabSize, std::align_val_t(slabSize)));
    new (slab) SlabHeader();
    open = {slab, firstPiece + bytes, 1};
    return slab + firstPiece;
}

}  // namespace

void* JSONNodePool::allocate(std::size_t bytes)
{
    bytes = (bytes + pieceAlign - 1) & ~(pieceAlign - 1);
    OpenSlab& current = open;
    if (current.slab != nullptr && slabSize - current.used >= bytes) {
        void* piece = current.slab + current.used;
        current.used += bytes;
        ++current.handedOut;
        return piece;
    }
    return allocateSlow(bytes);
}

void JSONNodePool::release(void* piece) noexcept
{
    if (piece == nullptr) {
        return;
    }
    char* slab = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(piece) & ~(slabSize - 1));
    if (reinterpret_cast<SlabHeader*>(slab)->balance.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        freeSlab(slab);
    }
}

#endif
