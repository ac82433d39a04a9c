/*
 * Reads a texture atlas JSON file into an image path and a map of named integer rectangles, and
 * throws IllegalFormatException through fail for any malformed part. parse loads the tree and
 * derives the image path relative to the JSON file's folder. It rejects images outside that folder
 * and reads each area's x, y, width and height through readPixels. checkAreasInside later checks
 * the rectangles against the resolution of the image once it is loaded.
 */
#include "Halix/Render/TextureAtlasFile.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>

#include <cmath>

namespace Halix::atlasfile {

namespace {

[[noreturn]] void fail(const UString& path, const UString& why)
{
    throw IllegalFormatException("halix-3d", ("Invalid texture atlas: " + why).c_str(), __PRETTY_FUNCTION__,
                                 __FILE__, __LINE__, path.c_str());
}

// Reads one pixel field. size selects the minimum: 1 for width and height, 0 for x and y. The
// negated range test also rejects NaN, and the floor test rejects fractions such as 12.5.
int readPixels(const JsonPath& area, const char* key, bool size, const UString& path)
{
    if (!area.isNumber(key)) {
        fail(path, "\"" + area.currentPath + "." + key + "\" is missing or not a number");
    }
    const double value = area.readNumberd(key, true, 0.0);
    const double minimum = size ? 1.0 : 0.0;
    if (!(value >= minimum && value <= 65536.0) || std::floor(value) != value) {
        fail(path, "\"" + area.currentPath + "." + key + "\" must be an integer " + (size ? "1" : "0") + "..65536");
    }
    return int(value);
}

// True when name is empty, absolute, contains a backslash or has a ".." path segment; "a/../b" and
// "../b" are rejected while "a..b/c" is accepted. Segments are split on '/', and the loop bound
// start <= size also visits the empty segment after a trailing slash.
bool leavesFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) {
        return true;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// JSON keys are UTF-16 units; an unpaired surrogate becomes U+FFFD instead of failing.
std::string keyToUtf8(const std::wstring& key)
{
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        uint32_t c = uint32_t(key[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < key.size() && uint32_t(key[i + 1]) >= 0xDC00 &&
            uint32_t(key[i + 1]) <= 0xDFFF) {
            // Example: the pair 0xD800, 0xDC00 combines to 0x10000, which the last branch writes
            // as four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(key[++i]) - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

AtlasFile parse(const UString& path)
{
    const JsonPath root = JsonHelper::loadAndParse(path);
    // Frees the parsed tree on every exit, including the exceptions thrown by fail.
    struct TreeGuard {
        const JsonPath& root;
        ~TreeGuard() { JsonHelper::free(root); }
    } guard{root};
    if (!root.value->IsObject()) {
        fail(path, "the file is not a JSON object");
    }
    const std::string file = path.c_str();
    const size_t slash = file.rfind('/');
    // Example: "data/ui/icons.json" gives folder "data/ui/" and default image "icons.png", so
    // imagePath is "data/ui/icons.png" unless "image" names another file.
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string defaultImage = file.substr(folder.size());
    if (defaultImage.size() > 5 && defaultImage.compare(defaultImage.size() - 5, 5, ".json") == 0) {
        defaultImage.resize(defaultImage.size() - 5);
    }
    defaultImage += ".png";

    AtlasFile atlas;
    const std::string image = root.readString("image", false, defaultImage.c_str()).c_str();
    if (leavesFolder(image)) {
        fail(path, "\"image\" must name a file inside the atlas folder");
    }
    atlas.imagePath = (folder + image).c_str();
    if (!root.isObject("areas")) {
        fail(path, "\"areas\" is missing or not an object");
    }
    const JsonPath areas = root.getAttribute("areas", true);
    for (const auto& member : areas.value->AsObject()) {
        const std::string name = keyToUtf8(member.first);
        // The area's path is the parent path plus its key, so readPixels errors name the field as
        // it appears in the file.
        const JsonPath area(member.second, areas.currentPath + "." + name.c_str(), path);
        if (area.value == nullptr || !area.value->IsObject()) {
            fail(path, "area \"" + UString(name.c_str()) + "\" is not an object");
        }
        // A later key with the same UTF-8 name overwrites the earlier area.
        atlas.areas[name] = Rect<int>(readPixels(area, "x", false, path), readPixels(area, "y", false, path),
                                      readPixels(area, "width", true, path), readPixels(area, "height", true, path));
    }
    return atlas;
}

void checkAreasInside(const AtlasFile& atlas, const Vector2i& size, const UString& path)
{
    for (const auto& [name, area] : atlas.areas) {
        // The sums are widened to 64 bits. An area at x 60 with width 10 fails on a 64-pixel-wide
        // image because 70 > 64, while x 54 fits exactly.
        if (int64_t(area.x) + area.width > size.x || int64_t(area.y) + area.height > size.y) {
            fail(path, "area \"" + UString(name.c_str()) + "\" lies outside the image " + atlas.imagePath);
        }
    }
}

} // namespace Halix::atlasfile
