// Internal to libhalix-3d.

#include "loaders/json_nesting.h"

namespace Halix::loaders {

bool isJsonNestedDeeperThan(const char* text, std::size_t size, std::size_t limit)
{
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t at = 0; at < size; ++at) {
        const char c = text[at];
        if (inString) {
            if (c == '\\') {
                ++at; // the escaped character, a quote included
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace Halix::loaders
