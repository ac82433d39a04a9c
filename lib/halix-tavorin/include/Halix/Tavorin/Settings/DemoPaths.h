#pragma once

#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// Where a demo's data lie: the folder of the demo file ("jsons") and twelve data folders named by
// the demo file's "paths" section. Every member is relative to the program's base path
// (File::getBasePath), or absolute for a demo file outside it, and ends in "/" unless empty; each
// data folder is the demo file's folder followed by the value read for it, except an absolute
// value ("/..."), which is used as given. A demo file, wherever it lies, that does not name an
// engine folder (shadersHalix, gui, guiFonts, guiIcons, guiStyles) and has no such folder beside
// it gets the program's own ("data/shaders/halix/" ..., relative to the base path).
//
// The getters return the base path followed directly by the member (no separator added or
// removed); before importJson they return the base path alone. Absolute members are returned as
// they are. Move-only.
class HALIX_TAVORIN_API DemoPaths {
public:
    DemoPaths();
    // Every member of the source is left empty.
    DemoPaths(DemoPaths&& other);
    DemoPaths& operator=(DemoPaths&& other);
    DemoPaths(const DemoPaths&) = delete;
    DemoPaths& operator=(const DemoPaths&) = delete;
    ~DemoPaths();

    // `json` is the "paths" section (its value may be absent), `jsonFileName` the demo file's full
    // name (base path and relative name). Replaces all thirteen members. A key that is missing or
    // not a string takes its default ("models", "shaders", "shaders/halix", "music", "textures",
    // "fonts", "particles", "gui", "gui/fonts", "gui/icons", "gui/styles", "js").
    void importJson(const JsonPath& json, const UString& jsonFileName);

    // The "paths" object with the data folders written relative to the demo file's folder
    // ("models/" for data/models/, "" for the folder itself; absolute ones as they are; the
    // program's engine folders a demo fell back to are left out), so that
    // importing it for the same demo file gives the same members. The caller owns the result.
    JSONValue* exportJson() const;

    // The stored (relative) members, unescaped, as "{ \"jsons\": ..." with one line per data folder
    // indented by newLinePadding and two blanks; the first line is not padded.
    UString toString(const UString& newLinePadding) const;
    // "Halix::DemoPaths(\n" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;

    UString pathJsons() const;
    UString pathModels() const;
    UString pathShaders() const;
    UString pathShadersHalix() const;
    UString pathMusic() const;
    UString pathTextures() const;
    UString pathFonts() const;
    UString pathParticles() const;
    UString pathGui() const;
    UString pathGuiFonts() const;
    UString pathGuiIcons() const;
    UString pathGuiStyles() const;
    UString pathJavascript() const;
    // The data folders findFile looks in.
    enum class Folder
    {
        Models,
        Shaders,
        Textures,
        Fonts,
        Music,
        Javascript
    };

    // Where a file the program or an effect reads by a name of its own (a fixed name, or a member's
    // default) lies: `name` in the demo's `folder` when it is there, so that a demo's own file of
    // that name wins; else the program's copy behind the base path, in the same folder of its data/
    // ("data/textures/" + name, ...; for shaders "data/shaders/<production>/" + name first, when
    // `production` is given, then "data/shaders/" + name); else `name` in the demo's folder, which
    // an error about the file then names. A demo seldom brings a copy of an effect's own files,
    // wherever it is kept.
    UString findFile(Folder folder, const UString& name, const UString& production = UString()) const;
    // The engine's fallback texture: findFile of "fallback.png" in the textures folder.
    UString pathFallbackTexture() const;
    // A picture of the engine's own (a built-in part's): findFile of `name` in the textures folder.
    UString pathEngineTexture(const UString& name) const;

    // Read directly by the editor overlay; written only by importJson and the moves.
    UString jsons;
    UString models;
    UString shaders;
    UString shadersHalix;
    UString music;
    UString textures;
    UString fonts;
    UString particles;
    UString gui;
    UString guiFonts;
    UString guiIcons;
    UString guiStyles;
    UString javascript;
};

} // namespace Halix
