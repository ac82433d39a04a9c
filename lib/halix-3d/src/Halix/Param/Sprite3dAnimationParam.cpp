/*
 * Parses one sprite-sheet animation from a JSON object and formats it for debug output. Each value
 * is checked as soon as it is read, so a bad member fails with its own path. Members left out keep
 * the defaults of a fresh Sprite3dAnimationParam, and those defaults go through the same checks.
 */
#include <Halix/Param/Sprite3dAnimationParam.h>

#include <Halix/System/Exceptions.h>

#include <cmath>

namespace Halix {

namespace {

// Throws IllegalFormatException with "Invalid value in field "<path>.<key>"! <why>"; it never
// returns.
[[noreturn]] void failMember(const JsonPath& object, const char* key, const char* why)
{
    throw IllegalFormatException("halix-3d",
                                 ("Invalid value in field \"" + object.currentPath + "." + key + "\"! " + why).c_str(),
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, object.fileName.c_str());
}

} // namespace

Sprite3dAnimationParam Sprite3dAnimationParam::parseObject(const JsonPath& animation)
{
    animation.asObject("");
    Sprite3dAnimationParam param;
    param.name = animation.readString("name", false, param.name);
    param.grid = animation.readVector2iArrayFormat("grid", false, param.grid);
    if (param.grid.x < 1 || param.grid.y < 1 || param.grid.x > 4096 || param.grid.y > 4096) {
        failMember(animation, "grid", "Columns and rows must be 1..4096");
    }
    param.firstFrame = animation.readNumberi("firstFrame", false, param.firstFrame);
    param.frameCount = animation.readNumberi("frameCount", false, param.frameCount);
    // Widened so firstFrame + frameCount cannot overflow int. With a 4x2 grid (8 cells),
    // firstFrame 6 and frameCount 2 pass, while frameCount 3 fails.
    const long long cells = static_cast<long long>(param.grid.x) * param.grid.y;
    if (param.firstFrame < 0 || param.frameCount < 1 ||
        static_cast<long long>(param.firstFrame) + param.frameCount > cells) {
        failMember(animation, "frameCount", "Frames must lie inside the grid");
    }
    param.fps = animation.readNumberf("fps", false, param.fps);
    // NaN fails through isfinite; 0 is allowed.
    if (!std::isfinite(param.fps) || param.fps < 0.0f) {
        failMember(animation, "fps", "Must be a finite number not below 0");
    }
    param.loop = animation.readBool("loop", false, param.loop);
    return param;
}

UString Sprite3dAnimationParam::toString(const UString&) const
{
    UString text("{ name=" + name + ", grid=" + grid.toString() + ", firstFrame=");
    text.append2(firstFrame);
    text.append(", frameCount=");
    text.append2(frameCount);
    text.append(", fps=");
    text.append2(fps);
    text.append(loop ? ", loop=true }" : ", loop=false }");
    return text;
}

} // namespace Halix
