#pragma once

// The number of file descriptors the process has open, to show that a reader closes what it opened.

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace HalixTest {

inline std::size_t openDescriptorCount()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

} // namespace HalixTest
