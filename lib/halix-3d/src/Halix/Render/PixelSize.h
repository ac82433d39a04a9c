#pragma once

// Internal to libhalix-3d: the size in pixels of a 2D rectangle (draw2d, bitmap font cells) from
// its relative size and reference scale.

#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>

#include <algorithm>

namespace Halix::render2d {

// (w, h) in pixels of an image of tw x th pixels drawn with `rel` and `refScale` into a W x H target.
inline Vector2f pixelSize(const Vector2f& rel, RefScale refScale, float tw, float th, float W, float H)
{
    switch (refScale) {
    case RefScale::ImageSize:
        return Vector2f(rel.x * tw, rel.y * th);
    case RefScale::ImageSize_KeepAspectRatio_FitRect: {
        const float s = std::min(rel.x, rel.y);
        return Vector2f(s * tw, s * th);
    }
    case RefScale::ImageSize_KeepAspectRatio_FromX:
        return Vector2f(rel.x * tw, rel.x * th);
    case RefScale::ImageSize_KeepAspectRatio_FromY:
        return Vector2f(rel.y * tw, rel.y * th);
    case RefScale::ViewportSize:
        return Vector2f(rel.x * W, rel.y * H);
    case RefScale::ViewportSize_KeepAspectRatio_FromX:
        return Vector2f(rel.x * W, rel.x * W * th / tw);
    case RefScale::ViewportSize_KeepAspectRatio_FromY:
        return Vector2f(rel.y * H * tw / th, rel.y * H);
    case RefScale::NoScale:
        return Vector2f(tw, th);
    case RefScale::ViewportSize_KeepAspectRatio_FitRect:
    case RefScale::Unset:
    default: {
        const float boxW = rel.x * W;
        const float boxH = rel.y * H;
        const float s = std::min(boxW / tw, boxH / th);
        return Vector2f(s * tw, s * th);
    }
    }
}

} // namespace Halix::render2d
