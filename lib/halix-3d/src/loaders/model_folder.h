#pragma once

// Internal to libhalix-3d: the folder of a model file, through which the loaders reach the files the
// model names (OBJ material libraries and textures, glTF buffers and images).

#include <cstdint>
#include <string>
#include <vector>

namespace Halix::loaders {

// A name is taken relative to the model's folder and must stay inside it. A backslash is read as
// the folder separator (models exported on Windows) and "." segments are dropped ("./tex.png");
// then it must have no empty or ".." segment (so it is not absolute either), and its realpath,
// links resolved, must lie inside the folder's realpath. A model file can thus not make the program read
// /etc/passwd, whether it names it outright or through a link.
class ModelFolder {
public:
    // Unresolvable: the system cannot resolve the name (no permission, a loop of links...).
    enum class Lookup { Inside, Outside, Missing, Unresolvable };

    // `folder` as the model's path gives it, with or without the trailing '/'; "" is "./".
    explicit ModelFolder(const std::string& folder);

    // The folder as given, ending with '/'.
    const std::string& getPath() const { return path; }

    // Where `name` leads. `detail` is its realpath when Inside, the system's reason when
    // Unresolvable, empty otherwise.
    Lookup find(const std::string& name, std::string& detail) const;

    bool isOutside(const std::string& name) const;

    // The bytes of the regular file `name` inside the folder. False with `reason` ("outside the
    // model's folder", "not found", "it is a folder", ...) otherwise.
    bool read(const std::string& name, std::vector<uint8_t>& bytes, std::string& reason) const;

private:
    std::string path;
    std::string realPath; // realpath of the folder, ending with '/'
};

} // namespace Halix::loaders
