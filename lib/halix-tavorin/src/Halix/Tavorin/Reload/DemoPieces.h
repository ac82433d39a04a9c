#pragma once
// Internal to libhalix-tavorin.

#include "FilesRead.h"

#include <vector>

namespace Halix {

class DemoPlayer;
class IReloadableOverlay;
class IWindowOpengl;
class PostProcessGraph;
class SceneRegistry;

// The pieces of the playing demo other than its parts built again from the player's description:
// the scenes, the post-processing, the overlay, the music and the beats.
class DemoPieces {
public:
    // `graph` is the post-processing in use; `ui` the overlay (null while there is none).
    DemoPieces(DemoPlayer& player, PostProcessGraph& graph, FilesRead& filesRead, IReloadableOverlay* const& ui);

    // Build the piece from the player's description beside the one in use, which the new one
    // replaces (take...) only once it is built: on failure nothing changes and the failure passes on.
    void rebuildScenes(IWindowOpengl& window);
    void takeScenes(SceneRegistry& built, std::vector<FileDependency>& reads);
    void rebuildPostFx(IWindowOpengl& window);
    void takePostFx(PostProcessGraph& built, std::vector<FileDependency>& reads);
    void rebuildOverlay(IWindowOpengl& window);
    void reloadMusic();
    void reloadBeats();

private:
    using Dependency = FileDependency;

    DemoPlayer& player;
    PostProcessGraph& graph;
    FilesRead& filesRead;
    IReloadableOverlay* const& ui;
};

} // namespace Halix
