#pragma once

// Internal to libhalix-base: storage for the fixed-size parts of JSON trees (the JSONValue nodes
// and the string, array and object objects their payloads point to). A document has hundreds of
// thousands of them; taking each from the general heap costs more than parsing its text.
//
// Each thread carves pieces in turn out of its own slab, a large aligned block; nothing is reused
// piece by piece. A slab counts its live pieces and goes back to the heap when the last one is
// released, from whichever thread. Trees are built and dropped as a whole, so slabs empty
// quickly; a piece that lives long keeps its whole slab. Builds with AddressSanitizer take every
// piece from the heap instead, so that misuse of a single node is still caught.

#include <cstddef>
#include <memory>
#include <new>

class JSONNodePool {
public:
    // Largest piece: the size of the biggest payload object.
    static constexpr std::size_t maxPiece = 64;

    // `bytes` at most maxPiece; aligned for any of the tree's objects.
    static void* allocate(std::size_t bytes);
    // A piece from allocate, or null.
    static void release(void* piece) noexcept;

    // Makes a T from the pool; T's constructor may throw (the piece is then released).
    template <typename T, typename... Args>
    static T* make(Args&&... args)
    {
        static_assert(sizeof(T) <= maxPiece, "too large for the pool");
        void* piece = allocate(sizeof(T));
        try {
            return new (piece) T(static_cast<Args&&>(args)...);
        } catch (...) {
            release(piece);
            throw;
        }
    }

    // Destroys a T made by make; null does nothing.
    template <typename T>
    static void destroy(T* object) noexcept
    {
        if (object != nullptr) {
            object->~T();
            release(object);
        }
    }

    struct Deleter {
        template <typename T>
        void operator()(T* object) const noexcept
        {
            destroy(object);
        }
    };
    // Owns a T made by make until it is handed over.
    template <typename T>
    using Owned = std::unique_ptr<T, Deleter>;
};
