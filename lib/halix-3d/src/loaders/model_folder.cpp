// Internal to libhalix-3d.

#include "loaders/model_folder.h"

#include <Halix/System/FileReader.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Halix::loaders {

namespace {

// The name in this system's form, when it is a plain relative name: a backslash (a model exported
// on Windows) is the folder separator it means and "." segments ("./tex.png") name the folder
// they stand in; an empty or ".." segment (an absolute name too) makes it no plain name.
bool toPlainRelativeName(const std::string& name, std::string& plain)
{
    plain.clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string segment = name.substr(start, end - start);
        if (segment.empty() || segment == "..") {
            return false;
        }
        if (segment != ".") {
            plain += (plain.empty() ? "" : "/") + segment;
        }
        start = end + 1;
    }
    return !plain.empty();
}

} // namespace

ModelFolder::ModelFolder(const std::string& folder) : path(folder.empty() ? "./" : folder)
{
    if (path.back() != '/') {
        path += '/';
    }
    char resolved[PATH_MAX];
    realPath = realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    if (realPath.back() != '/') {
        realPath += '/';
    }
}

ModelFolder::Lookup ModelFolder::find(const std::string& givenName, std::string& detail) const
{
    detail.clear();
    std::string name;
    if (!toPlainRelativeName(givenName, name)) {
        return Lookup::Outside;
    }
    char buffer[PATH_MAX];
    if (realpath((path + name).c_str(), buffer) == nullptr) {
        // A link whose target is missing is missing too.
        if (errno == ENOENT || errno == ENOTDIR) {
            return Lookup::Missing;
        }
        detail = std::strerror(errno);
        return Lookup::Unresolvable;
    }
    const std::string resolved = buffer;
    if (resolved.compare(0, realPath.size(), realPath) != 0) {
        return Lookup::Outside;
    }
    detail = resolved;
    return Lookup::Inside;
}

bool ModelFolder::isOutside(const std::string& name) const
{
    std::string detail;
    return find(name, detail) == Lookup::Outside;
}

bool ModelFolder::read(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const
{
    bytes.clear();
    std::string detail;
    switch (find(name, detail)) {
    case Lookup::Inside:
        // The name as resolved and checked.
        return FileReader::read(UString(detail.c_str()), bytes, reason, FileReader::maxModelFileSize);
    case Lookup::Outside:
        reason = "outside the model's folder";
        return false;
    case Lookup::Missing:
        reason = "not found";
        return false;
    default:
        reason = detail;
        return false;
    }
}

} // namespace Halix::loaders
