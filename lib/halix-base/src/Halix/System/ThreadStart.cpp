/*
 * Helpers for failed thread starts: one throws the library's memory-allocation exception with a
 * "Not enough memory to" message, the other tells whether a system_error carries the
 * resource-unavailable or not-enough-memory condition.
 */
#include <Halix/System/ThreadStart.h>

#include <Halix/System/MemoryAllocationFailedException.h>

namespace Halix {

void throwNotEnoughMemory(const std::string& component, const std::string& what, const std::string& resources)
{
    throw MemoryAllocationFailedException(component, "Not enough memory to " + what, __PRETTY_FUNCTION__, __FILE__,
                                          __LINE__, resources);
}

bool isOutOfThreadResources(const std::system_error& error)
{
    return error.code() == std::errc::resource_unavailable_try_again || error.code() == std::errc::not_enough_memory;
}

} // namespace Halix
