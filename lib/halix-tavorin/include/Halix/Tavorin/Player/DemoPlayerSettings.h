#pragma once

#include <Halix/Camera/CameraParam.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/PostFx/PostFxParam.h>
#include <Halix/Tavorin/Scene/SceneParam.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Tavorin/Settings/DemoPlayerDebugSettings.h>
#include <Halix/Tavorin/Settings/FileMember.h>
#include <Halix/Tavorin/Settings/TavorinDemoGeneralSettings.h>
#include <Halix/Tavorin/Settings/TavorinSetupDialogSettings.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/IWindowOpengl.h>

#include <map>
#include <vector>

namespace Halix {

class DemoPart;

// One demo file in memory: its settings blocks, named cameras, scenes, post-processing
// description and every demo part, constructed through DemoPartFactory while the "demoparts"
// list is walked. It owns the parts and the parsed document; the player's part lists only borrow
// the parts. Everything is public: the runtime and the editor read and change it directly.
//
// The part list may nest groups (entries of type "halix.group" with their own "demoparts"). A
// group passes its "start" and "priority" down as offsets, summed over all enclosing groups; it
// is not a part itself, so jsonOrder counts leaf entries only, depth first in file order.
//
// The written file has a flat part list in priority order (groups are resolved into each part's
// absolute start and priority) and keeps the loaded file's "cameras", "scenes" and "postfx"
// members as they were.
class HALIX_TAVORIN_API DemoPlayerSettings {
public:
    // "Tavorin04", the only format tag that is read.
    static const UString supportedJsonFormat;
    // The most parts a demo file may list, groups' parts included (the bundled demos list at most
    // a few dozen). Each part holds its own GL objects and buffers, tens of kB to MBs: a file of
    // 30,000 one-line parts took gigabytes before its first frame. A file listing more is refused
    // before any part is made.
    static constexpr int maxDemoParts = 10000;

    // The name given to createFromFile, relative to the program's base path unless absolute.
    UString sourceFileName;
    // The file's "format" text.
    UString format;
    TavorinDemoGeneralSettings general;
    // Every part receives a pointer to it.
    DemoPaths paths;
    TavorinSetupDialogSettings setupDialog;
    DemoPlayerDebugSettings debug;
    // Every leaf part in depth-first file order; owned.
    std::vector<DemoPart*> demoParts;
    std::map<UString, CameraParam> cameras;
    std::map<UString, SceneParam> scenes;
    PostFxParam postfx;
    // The root of the parsed document, which this object owns.
    JsonPath json;
    bool created = false;

    // Every block at its defaults, no parts, no document, not created.
    DemoPlayerSettings();
    // Everything passes to the target; the source is left with no parts, no document and not
    // created.
    DemoPlayerSettings(DemoPlayerSettings&& other);
    // Releases the target's own parts and document first, then takes everything over as the move
    // constructor does.
    DemoPlayerSettings& operator=(DemoPlayerSettings&& other);
    DemoPlayerSettings(const DemoPlayerSettings&) = delete;
    DemoPlayerSettings& operator=(const DemoPlayerSettings&) = delete;
    ~DemoPlayerSettings();

    // Loads the file and marks the object created. Asserts "Already created!" when it is. A load
    // that fails releases the parts already built and the document, and leaves the object not
    // created; the blocks read before the failure keep what they read.
    void createFromFile(const UString& fileName);
    // The demo time that plays: the enabled playback range, else 0 to "duration".
    Ranged getPlayedRange() const;
    // Parses File::getBasePath() + fileName, or an absolute fileName as given (a document still
    // held is freed first), keeps it in
    // `json` and reads it with importJson. On failure the parts and the document are released.
    void loadFromJson(const UString& fileName);
    // Reads, in this order: "format" (required; anything but "Tavorin04" fails), "general",
    // "paths", "setupDialog", "debug" (a missing block takes its defaults), "cameras", "scenes",
    // "postfx" (skipped silently when missing or not objects), the "demoparts" tree; then assigns
    // the timeline rows. On failure the parts built so far are released.
    void importJson(const JsonPath& root);
    // Reads the "demoparts" array under `path`, constructing each leaf and recursing into groups
    // with their offsets added. Returns the next free jsonOrder.
    int processDemoPartsRecursive(const JsonPath& path, int jsonOrder, double startOffset, int priorityOffset);

    // create(window) on every part in list order. Throws ErrorException "createFromFile() must be
    // called before this method." when not created.
    void createDemoParts(IWindowOpengl& window);
    // The member of "general" that names a file (the "music", the "beats"): an error about that
    // file names it.
    FileMember getFileMember(const char* member) const;
    // The settings a part was made from (null for one moved from), for an error naming its member.
    static const DemoPartSettings* getSettingsOf(const DemoPart& part);
    // Memory running out while the part at `entryPath` of the demo file is made or drawn:
    // MemoryAllocationFailedException "Not enough memory for the part at \"<entryPath>\"!" with the
    // file's name, instead of a std::bad_alloc that ends the program.
    [[noreturn]] static void throwPartOutOfMemory(const UString& entryPath, const UString& fileName);
    // When created: destroy and delete every part. Nothing otherwise.
    void destroyDemoParts();
    // When created: destroyDemoParts, free the document, not created. Nothing otherwise.
    void destroy();
    bool isCreated() const;

    // The part's index in demoParts; -1 for null or a part of another object.
    int findDemoPart(DemoPart* part) const;
    // Assigns every part's timeline row (subsequentPriority) and overlapRow: rows follow the dense
    // rank of the priorities; within a priority a part that collides with an earlier-starting one
    // moves down one row per collision, and every higher priority moves down by the row count
    // recorded last for each lower priority. Run after every load and every timeline edit.
    void updateSubsequentPriorities();

    // A new tree of the demo file, owned by the caller: "format" (always "Tavorin04"), the four
    // blocks, the flat "demoparts" list ordered by priority (stable within a priority), and deep
    // copies of the loaded file's "cameras", "scenes" and "postfx" where it had them.
    JSONValue* exportJson() const;
    // Writes exportJson() indented to `fileName`, used as given (relative to the working folder,
    // unlike the loader). The old file is replaced only when the whole new one was written;
    // otherwise the JSON layer's IoErrorException passes through.
    void saveToJson(const UString& fileName) const;

    // The file name, the format, the four blocks and every part's own description; cameras,
    // scenes and post-processing are not described.
    UString toString(const UString& newLinePadding) const;
    // "Halix::DemoPlayerSettings(\n" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;

    // Timeline edits: the new start (below 0 becomes 0) or duration (below 0.01 becomes 0.01) is
    // kept only when the part then collides with no other part of its priority; otherwise the old
    // value is put back and false returned. False for a part that is not in the list. The caller
    // runs updateSubsequentPriorities afterwards either way.
    bool moveDemoPart(DemoPart* part, double startSeconds);
    bool resizeDemoPart(DemoPart* part, double durationSeconds);

private:
    // Destroys and deletes every part and frees the document, whatever the created flag says.
    void releaseDemoParts();
    void releaseDocument();
    // Puts the new value back when the part collides with another one of its priority.
    bool keepUnlessColliding(DemoPart* part, double& field, double newValue);
};

} // namespace Halix
