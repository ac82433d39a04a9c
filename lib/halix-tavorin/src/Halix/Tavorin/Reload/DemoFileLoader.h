#pragma once
// Internal to libhalix-tavorin.

#include "FilesRead.h"

#include <Halix/System/UString.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Halix {

class DemoPieces;
class DemoPlayer;
class IReloadableOverlay;
class IWindowOpengl;

// A demo file being brought in: read, its new parts made (a few a frame for F5), then taken whole.
struct DemoFileLoad
{
    DemoPlayerSettings loaded;
    // The parts read from the file are owned here until they join the player; those left over
    // (unchanged entries, or everything after a failure) are released with the load.
    std::vector<DemoPart*> incoming;
    std::vector<DemoPart*> result;
    // For each old part: kept (1), replaced by a new part of its name and type (2), or removed (0).
    std::vector<int> fate;
    std::vector<int> takesPlaceOf;
    std::vector<FileDependency> reads;
    // The next incoming part to make, and how many were made.
    size_t next = 0;
    size_t made = 0;
    // A whole reload's scenes and post-processing, built from the file before it takes over.
    bool piecesBuilt = false;
    SceneRegistry scenes;
    PostProcessGraph postFx;
    std::vector<FileDependency> scenesReads;
    std::vector<FileDependency> postFxReads;

    ~DemoFileLoad()
    {
        for (DemoPart* part : incoming) {
            if (part != nullptr) {
                part->destroy();
                delete part;
            }
        }
    }
};

// A saved demo file brought into the playing demo: read and compared with it entry by entry, the
// parts whose entries changed made anew (a few a frame for F5), the scenes and post-processing
// built beside those in use when their blocks changed, then all of it taken at once (with the
// music and beats when their names changed, through DemoPieces), the demo time kept.
class DemoFileLoader {
public:
    // How the new parts are made: each once the files its predecessor read are prepared, created
    // with its reads recorded; an old part that goes is forgotten.
    class Parts {
    public:
        virtual bool arePreparedFor(const DemoPart& part) const = 0;
        virtual void createRecorded(IWindowOpengl& window, DemoPart& part, std::vector<FileDependency>& reads) = 0;
        virtual void forgetPart(const DemoPart* part) = 0;

    protected:
        ~Parts() = default;
    };

    // `ui` is the overlay whose selection follows the parts (null while there is none).
    DemoFileLoader(DemoPlayer& player, FilesRead& filesRead, DemoPieces& pieces, Parts& parts,
                   IReloadableOverlay* const& ui);

    // Returns what happened to the parts ("1 part made, 12 kept, 0 removed").
    UString loadDemoFileOrThrow(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart);
    // loadDemoFileOrThrow in three steps: the file read and compared with the playing demo; the
    // new parts made, until `seconds` have passed after a part (all of them when negative), true
    // once all are made; the playing demo brought to the file's. Each throws on failure, and
    // nothing changes in the playing demo before the last.
    std::unique_ptr<DemoFileLoad> startDemoFileLoad(const UString& fileName, bool remakeEveryPart);
    bool makeParts(IWindowOpengl& window, DemoFileLoad& load, double seconds);
    UString takeDemoFile(IWindowOpengl& window, DemoFileLoad& load);
    // A part whose successor a take gives (a part recreated while a whole reload was completed
    // first): null when it went.
    void follow(DemoPart* part);
    DemoPart* getFollowed() const;

private:
    using Dependency = FileDependency;

    DemoPlayer& player;
    FilesRead& filesRead;
    DemoPieces& pieces;
    Parts& parts;
    IReloadableOverlay* const& ui;
    DemoPart* followed = nullptr;
};

} // namespace Halix
