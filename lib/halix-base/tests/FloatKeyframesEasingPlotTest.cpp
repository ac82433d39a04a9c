// The easing plots of docs/demo-file.md, drawn from the track sampling itself: a track from 0 to 1
// over one second with each easing. The test draws them into <build>/docs-plots/ and fails when
// docs/easing/ holds other pictures; the failure names the copy command that updates them.

#include <Halix/Image/Image.h>
#include <Halix/Image/ImageFileWriter.h>
#include <Halix/Math/FloatKeyframes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Halix {
namespace {

constexpr int plotSize = 64;

std::string readBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// White, a grey diagonal (the Linear easing) and the track's curve in dark blue, value 0 at the
// bottom.
std::vector<uint8_t> plot(const FloatKeyframes& track)
{
    std::vector<uint8_t> pixels(plotSize * plotSize * 3, 255);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* p = &pixels[(static_cast<std::size_t>(y) * plotSize + static_cast<std::size_t>(x)) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    };
    for (int i = 0; i < plotSize; ++i) {
        set(i, plotSize - 1 - i, 200, 200, 200);
    }
    int previous = -1;
    for (int x = 0; x < plotSize; ++x) {
        const float value = track.getValueInterpolated(static_cast<double>(x) / (plotSize - 1));
        const int y = plotSize - 1 - static_cast<int>(value * (plotSize - 1) + 0.5f);
        const int from = previous < 0 ? y : std::min(previous, y);
        const int to = previous < 0 ? y : std::max(previous, y);
        for (int row = from; row <= to; ++row) {
            set(x, row, 20, 40, 140);
        }
        previous = y;
    }
    return pixels;
}

TEST(FloatKeyframesTest, TheDocumentedEasingPlotsAreTheSampledCurves)
{
    const std::string drawn = HALIX_DOC_PLOTS_DIR;
    std::filesystem::create_directories(drawn);
    ImageFileWriter writer;
    for (EasingType easing : {EasingType::Linear, EasingType::EaseIn, EasingType::EaseOut, EasingType::EaseInOut,
                              EasingType::QuadraticIn, EasingType::QuadraticOut, EasingType::QuadraticInOut}) {
        FloatKeyframes track;
        track.interpolationType = InterpolationType::Linear;
        track.easingType = easing;
        track.add({0.0f, 0.0f, 0.0f, 0.0f});
        track.add({1.0f, 1.0f, 0.0f, 0.0f});
        const std::string name = std::string("easing-") + easingTypeToString(easing).c_str() + ".png";
        const std::vector<uint8_t> pixels = plot(track);
        ASSERT_EQ(writer.write((drawn + "/" + name).c_str(), ImageSaveFormat::Png, plotSize, plotSize, 3,
                               pixels.data()),
                  0);
        EXPECT_TRUE(readBytes(drawn + "/" + name) == readBytes(std::string(HALIX_DOCS_DIR) + "/easing/" + name))
            << "docs/easing/" << name << " is not the sampled curve; update the plots from the source folder with\n"
            << "  cp " << drawn << "/easing-*.png docs/easing/";
    }
}

} // namespace
} // namespace Halix
