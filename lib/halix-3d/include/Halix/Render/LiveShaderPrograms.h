#pragma once

#include <Halix/Render/Halix3dExport.h>

#include <vector>

namespace Halix {

class ShaderProgram;

// Every shader program of the process that was made from files and can read them again
// (ShaderProgram::reloadFromFiles): live reload finds here the programs that use a changed shader
// file. ShaderProgram keeps the list itself: a program is listed from a successful createFromFiles
// until it is destroyed, and a move passes its place on. Main thread only.
class HALIX_3D_API LiveShaderPrograms {
public:
    static const std::vector<ShaderProgram*>& get();

private:
    friend class ShaderProgram;
    static void add(ShaderProgram* program);
    static void remove(ShaderProgram* program);
    static void replace(ShaderProgram* from, ShaderProgram* to);
};

} // namespace Halix
