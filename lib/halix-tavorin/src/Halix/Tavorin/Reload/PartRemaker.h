#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/FileReadRecorder.h>

#include <vector>

class JSONValue;

namespace Halix {

class DemoPart;
class DemoPlayer;
class FilesRead;
class IReloadableOverlay;
class IWindowOpengl;
class ReloadErrors;
struct FileDependency;

// One part made again from its entry in the playing demo: created with its reads recorded (a part
// that read a file it could not use fails), put in the old part's place in the player's lists and
// the overlay's selection with the old part's instance id, brought to the demo time; the old one
// is destroyed and its files and error forgotten.
class PartRemaker {
public:
    using Owner = FileReadRecorder::Owner;
    using Dependency = FileDependency;

    // `ui` is the overlay whose selection follows re-created parts (null while there is none).
    PartRemaker(DemoPlayer& player, FilesRead& filesRead, ReloadErrors& errors, IReloadableOverlay* const& ui);

    // Whether `owner` is one of the playing demo's parts.
    bool isPart(Owner owner) const;
    // Creates `part` with its reads added to `reads`; throws (the part destroyed) on failure.
    void createRecorded(IWindowOpengl& window, DemoPart& part, std::vector<Dependency>& reads);
    // Makes `old` again from `entry` and puts it in its place; null when `old` is not playing.
    // Throws on failure, and the old part stays.
    DemoPart* recreatePartOrThrow(IWindowOpengl& window, DemoPart* old, const JSONValue& entry);
    // Puts `fresh` in `old`'s place (lists, selection), deletes `old` and brings `fresh` to the
    // demo time when it runs.
    void replacePart(IWindowOpengl& window, DemoPart* old, DemoPart* fresh);
    // `part` is gone: it is no longer set aside.
    void forgetPart(const DemoPart* part);

private:
    DemoPlayer& player;
    FilesRead& filesRead;
    ReloadErrors& errors;
    IReloadableOverlay* const& ui;
};

} // namespace Halix
