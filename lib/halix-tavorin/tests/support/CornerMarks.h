#pragma once

// Test support: which way up a channel picture is drawn. The layer's test pictures
// (textures/backgrounds/test/1.png, 2.jpg, 5.jpg, 7.jpg) carry corner marks over 8 % of each side:
// red top-left, green top-right, blue bottom-left; the bottom-right corner has none. A picture drawn
// over the whole frame shows those marks in the same corners of the frame.

#include <Halix/Image/Image.h>
#include <Halix/Image/RgbaColorf.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace Halix {

struct CornerMarks
{
    std::string topLeft;
    std::string topRight;
    std::string bottomLeft;

    bool operator==(const CornerMarks& o) const
    {
        return topLeft == o.topLeft && topRight == o.topRight && bottomLeft == o.bottomLeft;
    }
};

inline std::ostream& operator<<(std::ostream& out, const CornerMarks& marks)
{
    return out << "top-left " << marks.topLeft << ", top-right " << marks.topRight << ", bottom-left "
               << marks.bottomLeft;
}

// The marks of an upright picture.
inline CornerMarks uprightMarks()
{
    return CornerMarks{"red", "green", "blue"};
}

// "red", "green" or "blue" when that channel clearly dominates (a mark under a light tint still
// counts), "none" otherwise.
inline std::string markOf(const RgbaColorf& c)
{
    const float top = std::max({c.r, c.g, c.b});
    const auto clearly = [top](float other) { return other <= top - 0.4f; };
    if (top < 0.6f) {
        return "none";
    }
    if (c.r == top && clearly(c.g) && clearly(c.b)) {
        return "red";
    }
    if (c.g == top && clearly(c.r) && clearly(c.b)) {
        return "green";
    }
    if (c.b == top && clearly(c.r) && clearly(c.g)) {
        return "blue";
    }
    return "none";
}

namespace cornerMarks {

// The frame's pixel 3 pixels in from each corner: inside the marks for frames of 40 x 40 and more.
template <typename ColourAt>
CornerMarks read(const Image& frame, ColourAt colourAt)
{
    const int w = frame.getResolutioni().x;
    const int h = frame.getResolutioni().y;
    return CornerMarks{markOf(colourAt(3, 3)), markOf(colourAt(w - 4, 3)), markOf(colourAt(3, h - 4))};
}

} // namespace cornerMarks

// The marks of a frame that shows the picture as it is.
inline CornerMarks readCornerMarks(const Image& frame)
{
    return cornerMarks::read(frame, [&](int x, int y) { return frame.getPixel(x, y); });
}

// The marks of a picture mixed half and half over a background: `mixed` is the frame with the
// picture, `background` the same frame without it, so the picture is 2 x mixed - background.
inline CornerMarks readHalfMixedCornerMarks(const Image& mixed, const Image& background)
{
    return cornerMarks::read(mixed, [&](int x, int y) {
        const RgbaColorf m = mixed.getPixel(x, y);
        const RgbaColorf b = background.getPixel(x, y);
        return RgbaColorf(2.0f * m.r - b.r, 2.0f * m.g - b.g, 2.0f * m.b - b.b, 1.0f);
    });
}

} // namespace Halix
