// The libFuzzer entry of every fuzz program; HALIX_FUZZ_ENTRY names the target's entry function
// (targets/FuzzTargets.h).

#include "targets/FuzzTargets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Halix::Fuzz::HALIX_FUZZ_ENTRY(data, size);
}
