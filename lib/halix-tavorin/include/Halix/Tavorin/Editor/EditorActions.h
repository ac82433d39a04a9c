#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

class DemoPlayer;
class IWindowOpengl;
class LiveReloader;

// What the editor asks of the running demo when its document changed under it: parts built anew
// from their entries, another demo file loaded in place, and the file watcher told about the
// editor's own saves. Each call that can fail leaves the running demo as it was, returns false and
// puts the reason in `error`.
class HALIX_TAVORIN_API EditorActions
{
public:
    virtual ~EditorActions() = default;

    // The part at `index` of the demo's parts constructed again from its entry in the loaded
    // document, created and brought to the current demo time; it keeps its place in the list.
    virtual bool recreatePart(IWindowOpengl& window, int index, UString& error) = 0;
    // Every part constructed again from the document (its part list changed).
    virtual bool rebuildParts(IWindowOpengl& window, UString& error) = 0;
    // `fileName` (absolute, or relative to the program's folder as the loader reads it) loaded in
    // place of the current demo, which stays when the new one does not load.
    virtual bool openDemo(IWindowOpengl& window, const UString& fileName, UString& error) = 0;
    // The editor has just written `fileName`: a watcher must not take it for an outside change.
    virtual void noteOwnWrite(const UString& fileName) = 0;
};

// The actions on the running demo. With a LiveReloader (development play mode) a part is made
// again, a demo opened and the editor's saves told through it, and its failures show in its error
// strip; without one, on the player alone: parts through DemoPartFactory and the player's lists, a
// demo opened with the scene registry and the beat clock loaded again.
class HALIX_TAVORIN_API PlayerEditorActions : public EditorActions
{
public:
    explicit PlayerEditorActions(DemoPlayer& player);

    // The reloader to act through from now on, or null.
    void setLiveReloader(LiveReloader* liveReloader);

    bool recreatePart(IWindowOpengl& window, int index, UString& error) override;
    bool rebuildParts(IWindowOpengl& window, UString& error) override;
    bool openDemo(IWindowOpengl& window, const UString& fileName, UString& error) override;
    void noteOwnWrite(const UString& fileName) override;

private:
    DemoPlayer* player;
    LiveReloader* reloader = nullptr;
};

} // namespace Halix
