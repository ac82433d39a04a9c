#pragma once

#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <vector>

namespace Halix {

// "a:b" renders the picture at a/b of the window's size (1 <= a <= b <= 64). A plain copyable record.
class HALIX_GFX_API RenderDownscaleRatio
{
public:
    // 1:1, printed as "1:1".
    RenderDownscaleRatio() = default;
    // Throws IllegalFormatException "Invalid downscale ratio" with the text when it is not "a:b"
    // with 1 <= a <= b <= 64.
    explicit RenderDownscaleRatio(const UString& text);

    // Renders 1:1 and prints "Disabled".
    static RenderDownscaleRatio Disabled();
    // "1:1", "3:4", "2:3", "1:2", "1:3", "1:4".
    static std::vector<RenderDownscaleRatio> getRenderDownscaleRatios();
    // The first entry with the same numbers, else null.
    static RenderDownscaleRatio* findIdenticalFromList(const RenderDownscaleRatio& ratio,
                                                       std::vector<RenderDownscaleRatio>& list);

    // Each side scaled by a/b, at least 1.
    Vector2i apply(const Vector2i& size) const;
    UString toString() const;
    // "1:2 (960x540)" for 1920x1080.
    UString toStringRenderAtResolution(const Vector2i& size) const;

    int getNumerator() const { return numerator; }
    int getDenominator() const { return denominator; }
    bool isDisabled() const { return disabled; }

private:
    int numerator = 1;
    int denominator = 1;
    bool disabled = false;
};

} // namespace Halix
