#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/UString.h>

namespace Halix {

class DemoFileLoader;
class DemoPieces;
class DemoPlayer;
class FilesRead;
struct FileDependency;
class IWindowOpengl;
class PartRemaker;

// What a saved file rebuilds, in the frame: the demo file brought into the playing demo, the
// programs made from a shader file compiled and linked again, and every piece and part that read
// the file built again (the whole demo when it was read outside all of them).
class SavedFileRebuild {
public:
    SavedFileRebuild(DemoPlayer& player, FilesRead& filesRead, DemoFileLoader& demoFiles, DemoPieces& pieces,
                     PartRemaker& parts);

    // `file` (a canonical name) is the demo's beats file.
    bool isBeatsFile(const UString& file) const;
    // Rebuilds what depends on `file` (a canonical name; the demo file when it is `demoFile`) and
    // says what ("2 shader programs, part \"toy\"", empty for nothing). Throws what a rebuild throws.
    UString rebuild(IWindowOpengl& window, const UString& file, const UString& demoFile);

private:
    using Owner = FileReadRecorder::Owner;
    using Dependency = FileDependency;

    DemoPlayer& player;
    FilesRead& filesRead;
    DemoFileLoader& demoFiles;
    DemoPieces& pieces;
    PartRemaker& parts;
};

} // namespace Halix
