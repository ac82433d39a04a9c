/*
 * Pairs one vertex array with a list of textures bound by position. render binds each non-null
 * entry to the unit of its index, restores unit 0, then draws the array if it was created. destroy
 * drops the pointers without releasing them.
 */
#include <Halix/Model/Mesh.h>

#include <Halix/Gpu/Texture.h>
#include <Halix/Window/IWindowOpengl.h>

namespace Halix {

Mesh::Mesh(const UString& id) : vao(id) {}

Vao& Mesh::getVao()
{
    return vao;
}

std::vector<Texture*>& Mesh::getTextures()
{
    return textures;
}

void Mesh::render(IWindowOpengl& window)
{
    for (size_t unit = 0; unit < textures.size(); ++unit) {
        if (textures[unit] != nullptr) {
            window.setActiveTextureUnit(int(unit));
            textures[unit]->bind();
        }
    }
    window.setActiveTextureUnit(0);
    if (vao.isCreated()) {
        vao.render();
    }
}

void Mesh::destroy()
{
    vao.destroy();
    textures.clear();
}

} // namespace Halix
