#include <Halix/Display/RefreshRate.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace Halix {

namespace {

// Up to two decimals, trailing zeros and a trailing point dropped.
std::string formatRate(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f", static_cast<double>(value));
    std::string text(buffer);
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

UString RefreshRate::toString() const
{
    return UString((formatRate(value) + "hz").c_str());
}

} // namespace Halix
