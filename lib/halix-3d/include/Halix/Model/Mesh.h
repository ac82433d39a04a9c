#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/Vao.h>

#include <vector>

namespace Halix {

class IWindowOpengl;
class Texture;

// A vertex array and borrowed textures, bound to units 0, 1, ... in order when rendered.
class HALIX_3D_API Mesh {
public:
    explicit Mesh(const UString& id);
    Vao& getVao();
    std::vector<Texture*>& getTextures();
    // Binds the textures (the active unit is left at 0) and draws the vertex array with the
    // current program.
    void render(IWindowOpengl& window);
    // Frees the vertex array and forgets the textures (they are not owned).
    void destroy();

private:
    Vao vao;
    std::vector<Texture*> textures;
};

} // namespace Halix
