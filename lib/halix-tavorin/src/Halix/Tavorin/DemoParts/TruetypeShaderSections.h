#pragma once

// Internal to libhalix-tavorin (header-only, so its tests compile their own copy): the text
// helpers with which the TrueType text part assembles its fragment shader from the engine's SDF
// shader and a demo's section files.

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/UString.h>

#include <string>

namespace Halix::truetypeShader {

// The whole file, byte for byte. A file that cannot be read (missing, a folder, anything but a
// regular file, no permission, longer than a shader may be) throws IoErrorException
// "halix.truetype: cannot read shader file: <reason>" with the path as resources.
inline std::string readFileToString(const UString& path)
{
    std::string bytes;
    std::string reason;
    if (!FileReader::read(path, bytes, reason, FileReader::maxShaderFileSize)) {
        throw IoErrorException("halix-tavorin", "halix.truetype: cannot read shader file: " + reason,
                               __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    }
    return bytes;
}

// The source with the section `name` replaced: everything after the first newline at or after the
// first "//BEGIN_<name>", up to the first "//END_<name>", becomes `replacement` and one newline.
// Markers missing, in the wrong order, or a begin marker without a newline before the end marker
// give the source unchanged.
inline std::string injectSection(const std::string& source, const std::string& name, const std::string& replacement)
{
    const std::string begin = "//BEGIN_" + name;
    const std::string end = "//END_" + name;
    const size_t b = source.find(begin);
    const size_t e = source.find(end);
    if (b == std::string::npos || e == std::string::npos || e < b) {
        return source;
    }
    const size_t nl = source.find('\n', b);
    if (nl == std::string::npos || nl > e) {
        return source;
    }
    return source.substr(0, nl + 1) + replacement + "\n" + source.substr(e);
}

} // namespace Halix::truetypeShader
