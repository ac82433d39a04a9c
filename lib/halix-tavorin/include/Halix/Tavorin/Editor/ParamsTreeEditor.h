#pragma once

#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halix {

class DemoEditor;
class DemoPart;

// The DemoPart tab's "Parameters": the selected part's "params" object as a tree of fields by JSON
// kind. Numbers drag and type, booleans check, strings edit as text; an array of 3 or 4 numbers
// between 0 and 1 whose name says colour ("color", "colour", any case) gets a colour editor;
// objects and other arrays open as tree nodes, and an array of up to 4 numbers (a vector, or an item
// of a keyframe list) is one row of fields. Every change goes to the editor as the part's new
// params (one undo step per drag); the part is built anew when the step ends. A right click on a
// plain value the part reads as a keyframe track (its kind in the effect reference ends in "track")
// offers to make it a track: two keys holding the value, at the part's start and end.
//
// Below them, for a part drawn by a shader of the demo (DemoPart::getShaderProgram), the uniforms
// its program declares beyond those the part sets itself, with their current values (read again
// every half second).
class HALIX_TAVORIN_API ParamsTreeEditor
{
public:
    // Inside an ImGui window; nothing for a null part.
    void draw(DemoEditor& editor, DemoPart* part);
    // The listed uniforms of the part last drawn.
    const std::vector<ShaderProgram::UniformValue>& getUniforms() const;

    // Whether a member called `name` holding `value` is edited as a colour.
    static bool isColour(const std::wstring& name, const JSONValue& value);
    // The numbers a colour editor's channels give the stored colour (an array of numbers, one per
    // channel): a channel the editor left as it was keeps its number; a changed one becomes the
    // double of the float's shortest text.
    static void editColour(const JSONValue& stored, const float* edited, double* values);

private:
    // Draws `value` (held by `parent` under `key`, or at `index` of an array parent) and replaces
    // it there when edited; true when it changed.
    bool drawValue(JSONValue& parent, const std::wstring& key, std::size_t index, JSONValue& value);
    // A short number array (a keyframe, a vector) as one row of fields.
    void drawUniforms(const DemoPart& part, bool partChanged);
    bool drawRow(JSONValue& parent, const std::wstring& key, std::size_t index, JSONValue& row, const char* label);
    // The context menu of a plain value (opened by a right click on it when `mayOpen`); true when
    // it made the value a track.
    bool trackMenu(JSONValue& parent, const std::wstring& key, std::size_t index, const JSONValue& value, bool mayOpen);
    // Whether the shown part's type reads the member at `memberPath` as a keyframe track.
    bool readsTrack();

    // The params shown, copied from the part when the selection or the part changed.
    std::unique_ptr<JSONValue> params;
    const DemoPart* shownPart = nullptr;
    std::uint64_t shownInstance = 0;
    std::uint64_t shownRevision = 0;
    std::string textBuffer;
    // The path of the value being drawn as the effect reference writes it ("clear.color",
    // "sprites3d[].alpha").
    std::string memberPath;
    // By part type, the paths its params read as keyframe tracks; filled when a menu asks.
    std::map<std::string, std::vector<std::string>> trackPaths;
    std::vector<ShaderProgram::UniformValue> uniforms;
    double uniformsReadAt = -1.0;
};

} // namespace Halix
