#pragma once

// Test support: the name a PNG recording gives its frame number `frame`.

#include <cstdio>
#include <string>

namespace Halix {

inline std::string frameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%08d.png", frame);
    return name;
}

} // namespace Halix
