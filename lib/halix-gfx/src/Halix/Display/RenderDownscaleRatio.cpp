/*
 * Parses, lists, compares and applies render downscale ratios written as "a:b", where the render
 * size is the given size scaled by a/b. The text constructor is the only validator, and every
 * entry of the preset list is built through it, so the presets obey the same bounds as user text.
 * A disabled ratio comes from Disabled() on a default-constructed value. findIdenticalFromList
 * compares numerator, denominator and the disabled flag together, so a disabled ratio never
 * matches an enabled one with the same numbers.
 */
#include <Halix/Display/RenderDownscaleRatio.h>

#include <Halix/System/Exceptions.h>

#include <cctype>
#include <string>

namespace Halix {

namespace {

constexpr int maxDenominator = 64;

bool readNumber(const std::string& text, size_t& pos, int& value)
{
    const size_t start = pos;
    value = 0;
    // Reads at most three digits, so "1000" stops after "100" and the caller's end-of-text check
    // then fails; returns false when pos is not at a digit.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && pos - start < 3) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

} // namespace

RenderDownscaleRatio::RenderDownscaleRatio(const UString& text)
{
    const std::string value = text.c_str();
    size_t pos = 0;
    int a = 0;
    int b = 0;
    // Accepts exactly digits, one colon, digits and nothing more; pos++ steps past the colon only
    // when that character is tested.
    const bool parsed = readNumber(value, pos, a) && pos < value.size() && value[pos++] == ':' &&
                        readNumber(value, pos, b) && pos == value.size();
    // The numerator must be at least 1, no larger than the denominator, and the denominator at
    // most 64: "3:4" passes, while "4:3" and "1:65" throw.
    if (!parsed || a < 1 || b < a || b > maxDenominator) {
        throw IllegalFormatException("halix-3d", "Invalid downscale ratio", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                     value);
    }
    numerator = a;
    denominator = b;
}

RenderDownscaleRatio RenderDownscaleRatio::Disabled()
{
    RenderDownscaleRatio ratio;
    ratio.disabled = true;
    return ratio;
}

std::vector<RenderDownscaleRatio> RenderDownscaleRatio::getRenderDownscaleRatios()
{
    return {RenderDownscaleRatio(UString("1:1")), RenderDownscaleRatio(UString("3:4")),
            RenderDownscaleRatio(UString("2:3")), RenderDownscaleRatio(UString("1:2")),
            RenderDownscaleRatio(UString("1:3")), RenderDownscaleRatio(UString("1:4"))};
}

RenderDownscaleRatio* RenderDownscaleRatio::findIdenticalFromList(const RenderDownscaleRatio& ratio,
                                                                  std::vector<RenderDownscaleRatio>& list)
{
    for (RenderDownscaleRatio& entry : list) {
        if (entry.numerator == ratio.numerator && entry.denominator == ratio.denominator &&
            entry.disabled == ratio.disabled) {
            return &entry;
        }
    }
    return nullptr;
}

Vector2i RenderDownscaleRatio::apply(const Vector2i& size) const
{
    // Widened to long so the size times the numerator cannot overflow int; the division truncates,
    // so 1920x1080 at 2:3 gives 1280x720, and any side under 1 is raised to 1.
    const long x = static_cast<long>(size.x) * numerator / denominator;
    const long y = static_cast<long>(size.y) * numerator / denominator;
    return Vector2i(x < 1 ? 1 : static_cast<int>(x), y < 1 ? 1 : static_cast<int>(y));
}

UString RenderDownscaleRatio::toString() const
{
    if (disabled) {
        return UString("Disabled");
    }
    return UString((std::to_string(numerator) + ":" + std::to_string(denominator)).c_str());
}

UString RenderDownscaleRatio::toStringRenderAtResolution(const Vector2i& size) const
{
    const Vector2i render = apply(size);
    // For example "1:2 (960x540)" for a size of 1920x1080.
    return toString() + (" (" + std::to_string(render.x) + "x" + std::to_string(render.y) + ")").c_str();
}

} // namespace Halix
