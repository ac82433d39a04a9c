/*
 * Shows a demo part's params JSON as an ImGui tree of editable widgets and sends each edit back
 * through the editor. draw keeps a private copy of the params and takes a fresh one when the part,
 * its instance id or the editor's revision changes. drawValue walks that copy recursively and
 * picks a widget from the value's kind. On the first edit it replaces the value inside its parent,
 * and the walk stops. While it walks, memberPath holds the path of the value being drawn, so
 * trackMenu and readsTrack can offer a keyframe track only where the part type's reference lists a
 * track param at that path.
 */
#include <Halix/Tavorin/Editor/ParamsTreeEditor.h>

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/KeyTrackSet.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "EditorWidgets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>

namespace Halix {

namespace {

// Arrays of 1 to this many numbers are drawn as one row of drag fields; longer arrays become tree
// nodes.
constexpr std::size_t maxRowLength = 4;

// True only for an array whose length lies in [minLength, maxLength] and whose every child is a
// non-null number.
bool isNumberArray(const JSONValue& value, std::size_t minLength, std::size_t maxLength)
{
    if (!value.IsArray() || value.CountChildren() < minLength || value.CountChildren() > maxLength) {
        return false;
    }
    const JSONArray& items = value.AsArray();
    return std::all_of(items.begin(), items.end(),
                       [](const JSONValue* item) { return item != nullptr && item->IsNumber(); });
}

// Returns a new array value of `count` numbers; the caller owns it until replace hands it to a
// parent.
JSONValue* numberArray(const double* values, std::size_t count)
{
    JSONArray items;
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back(new JSONValue(values[i]));
    }
    return new JSONValue(items);
}

// Puts `replacement` where the edited value was.
void replace(JSONValue& parent, const std::wstring& key, std::size_t index, JSONValue* replacement)
{
    if (parent.IsObject()) {
        parent.SetChild(key, replacement);
    } else {
        // For an array, the old element is deleted and the replacement goes into the same index,
        // so the order of elements stays.
        delete parent.TakeChild(index);
        parent.InsertChild(index, replacement);
    }
}

} // namespace

// A colour needs "color" or "colour" in the name in any case (e.g. "baseColor") and 3 or 4
// numbers, all in [0, 1]; [1.2, 0, 0] stays a plain row.
bool ParamsTreeEditor::isColour(const std::wstring& name, const JSONValue& value)
{
    std::wstring lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    if (lower.find(L"color") == std::wstring::npos && lower.find(L"colour") == std::wstring::npos) {
        return false;
    }
    if (!isNumberArray(value, 3, 4)) {
        return false;
    }
    const JSONArray& items = value.AsArray();
    return std::all_of(items.begin(), items.end(),
                       [](const JSONValue* item) { return item->AsNumber() >= 0.0 && item->AsNumber() <= 1.0; });
}

void ParamsTreeEditor::draw(DemoEditor& editor, DemoPart* part)
{
    if (part == nullptr) {
        return;
    }
    // A null copy, as on the first call, counts as a change of part and forces a fresh copy.
    const bool partChanged = part != shownPart || part->getInstanceId() != shownInstance || params == nullptr;
    // After an undo or a step taken back the part may keep its instance: the revision tells.
    if (partChanged || (editor.getRevision() != shownRevision && !editor.isChangeOpen())) {
        shownRevision = editor.getRevision();
        // The widgets edit this copy in place; only setPartParams passes it on to the part.
        params = std::make_unique<JSONValue>(*part->getSettings().params);
        shownPart = part;
        shownInstance = part->getInstanceId();
    }
    // Params that are not an object, or an empty object, still show the shader uniforms.
    if (!params->IsObject() || params->CountChildren() == 0) {
        ImGui::TextDisabled("(no params)");
        drawUniforms(*part, partChanged);
        return;
    }
    bool changed = false;
    ImGui::PushID("params");
    // Stops at the first edit, because replace may have swapped the member this loop is iterating
    // over; at most one edit goes out per frame.
    for (const auto& member : params->AsObject()) {
        if (member.second != nullptr && drawValue(*params, member.first, 0, *member.second)) {
            changed = true;
            break;
        }
    }
    ImGui::PopID();
    if (changed) {
        editor.setPartParams(*part, *params);
    }
    // A new part makes drawUniforms read the uniforms again at once, instead of waiting for its
    // half-second interval.
    drawUniforms(*part, partChanged);
}

const std::vector<ShaderProgram::UniformValue>& ParamsTreeEditor::getUniforms() const
{
    return uniforms;
}

void ParamsTreeEditor::drawUniforms(const DemoPart& part, bool partChanged)
{
    const ShaderProgram* program = part.getShaderProgram();
    if (program == nullptr) {
        uniforms.clear();
        return;
    }
    const double now = ImGui::GetTime();
    // Read again on a new part, on the first call (negative time) or once 0.5 s of ImGui time have
    // passed since the last read.
    if (partChanged || uniformsReadAt < 0.0 || now - uniformsReadAt >= 0.5) {
        uniforms = program->describeUniforms();
        // Uniforms the part calls standard are removed, so only the others are listed.
        uniforms.erase(std::remove_if(uniforms.begin(), uniforms.end(),
                                      [&part](const ShaderProgram::UniformValue& uniform) {
                                          return part.isStandardUniform(uniform.name);
                                      }),
                       uniforms.end());
        uniformsReadAt = now;
    }
    ImGui::Text("Shader uniforms");
    if (uniforms.empty()) {
        ImGui::TextDisabled("(none beyond the part's own)");
    }
    for (const ShaderProgram::UniformValue& uniform : uniforms) {
        ImGui::BulletText("%s %s = %s", uniform.type.c_str(), uniform.name.c_str(), uniform.value.c_str());
    }
}

bool ParamsTreeEditor::drawValue(JSONValue& parent, const std::wstring& key, std::size_t index, JSONValue& value)
{
    // Object members are labelled with their key, array elements as their index, e.g. "[2]".
    const UString name =
        parent.IsObject() ? JsonPath::toUString(key) : UString(("[" + std::to_string(index) + "]").c_str());
    const char* label = name.c_str();
    ImGui::PushID(label);
    // memberPath joins object keys with '.' and adds "[]" for an array element without its index,
    // e.g. "lights[].color" for every element of "lights".
    const std::size_t pathLength = memberPath.size();
    if (!parent.IsObject()) {
        memberPath += "[]";
    } else {
        if (pathLength > 0) {
            memberPath += '.';
        }
        memberPath += label;
    }
    bool changed = false;
    if (value.IsNumber()) {
        double number = value.AsNumber();
        // A typed "nan" or "inf" is refused: JSON has no such number.
        if (ImGui::DragScalar(label, ImGuiDataType_Double, &number, 0.01f, nullptr, nullptr, "%.6g") &&
            std::isfinite(number)) {
            replace(parent, key, index, new JSONValue(number));
            changed = true;
        } else {
            // Offered only when the drag made no edit this frame.
            changed = trackMenu(parent, key, index, value, true);
        }
    } else if (value.IsBool()) {
        bool flag = value.AsBool();
        if (ImGui::Checkbox(label, &flag)) {
            replace(parent, key, index, new JSONValue(flag));
            changed = true;
        }
    } else if (value.IsString()) {
        // textBuffer is one shared member, filled again for each string drawn.
        textBuffer.assign(JsonPath::toUString(value.AsString()).c_str());
        if (inputTextGrowing(label, textBuffer)) {
            replace(parent, key, index, new JSONValue(UString(textBuffer.c_str()).toUtf8Wstring()));
            changed = true;
        }
    } else if (parent.IsObject() && isColour(key, value)) {
        const std::size_t count = value.CountChildren();
        // Alpha defaults to 1 for a 3-channel colour; only `count` channels are read and written
        // back.
        float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (std::size_t i = 0; i < count; ++i) {
            colour[i] = static_cast<float>(value.AsArray()[i]->AsNumber());
        }
        // The colour editor's fields open its own options on a right click; its label opens ours.
        const int popups = ImGui::GetCurrentContext()->OpenPopupStack.Size;
        if (count == 3 ? ImGui::ColorEdit3(label, colour) : ImGui::ColorEdit4(label, colour)) {
            double values[4];
            editColour(value, colour, values);
            replace(parent, key, index, numberArray(values, count));
            changed = true;
        } else {
            changed = trackMenu(parent, key, index, value, ImGui::GetCurrentContext()->OpenPopupStack.Size == popups);
        }
    } else if (isNumberArray(value, 1, maxRowLength)) {
        // Thanks to the short-circuit, the track menu is tried only when the row was not edited.
        changed = drawRow(parent, key, index, value, label) || trackMenu(parent, key, index, value, true);
    } else if (value.IsArray() || value.IsObject()) {
        if (ImGui::TreeNode(label, "%s%s", label, value.IsArray() ? " [ ]" : "")) {
            for (std::size_t i = 0; i < value.CountChildren() && !changed; ++i) {
                // For objects this loop finds no children; their members are drawn by the loop
                // below.
                JSONValue* child = value.IsArray() ? value.Child(i) : nullptr;
                if (value.IsArray() && child != nullptr) {
                    changed = drawValue(value, L"", i, *child);
                }
            }
            if (value.IsObject()) {
                for (const auto& member : value.AsObject()) {
                    if (member.second != nullptr && drawValue(value, member.first, 0, *member.second)) {
                        changed = true;
                        break;
                    }
                }
            }
            ImGui::TreePop();
        }
    } else {
        // Only null (or another non-container kind) reaches here, since every array or object is
        // handled above.
        ImGui::TextDisabled("%s: null", label);
    }
    // The path goes back to the parent's length, so the next sibling starts from the same prefix.
    memberPath.resize(pathLength);
    ImGui::PopID();
    return changed;
}

bool ParamsTreeEditor::trackMenu(JSONValue& parent, const std::wstring& key, std::size_t index, const JSONValue& value,
                                 bool mayOpen)
{
    // Only object members can become tracks; array elements never offer the menu.
    if (!parent.IsObject()) {
        return false;
    }
    // Opens when the right button is released over the item just drawn, even while another popup
    // is open. The "valueMenu" id is scoped by the value's pushed ID.
    if (mayOpen && ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup)) {
        ImGui::OpenPopup("valueMenu");
    }
    if (!ImGui::BeginPopup("valueMenu")) {
        return false;
    }
    const double duration = shownPart->getSettings().duration;
    std::unique_ptr<JSONValue> track;
    // A track is built only where the part type lists one; a null result greys out the menu item.
    if (readsTrack()) {
        track.reset(KeyTrackSet::createTrack(value, duration));
    }
    const bool chosen = ImGui::MenuItem("Make keyframe track", nullptr, false, track != nullptr);
    ImGui::EndPopup();
    if (!chosen || track == nullptr) {
        return false;
    }
    // The parent takes over the track's ownership.
    replace(parent, key, index, track.release());
    return true;
}

// For each part type, caches the paths of params whose kind ends in "track" and matches memberPath
// against them exactly. A type whose readParams throws is cached with an empty list, so it is not
// asked again.
bool ParamsTreeEditor::readsTrack()
{
    const std::string type = shownPart->getSettings().type.c_str();
    auto found = trackPaths.find(type);
    if (found == trackPaths.end()) {
        std::vector<std::string> paths;
        try {
            for (const DemoPartReference::Param& param : DemoPartReference::instance().readParams(type)) {
                const std::string suffix = "track";
                if (param.kind.size() >= suffix.size() &&
                    param.kind.compare(param.kind.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    paths.push_back(param.path);
                }
            }
        } catch (const std::exception&) {
            // A type the reference cannot build offers no tracks.
        }
        found = trackPaths.emplace(type, std::move(paths)).first;
    }
    return std::find(found->second.begin(), found->second.end(), memberPath) != found->second.end();
}

bool ParamsTreeEditor::drawRow(JSONValue& parent, const std::wstring& key, std::size_t index, JSONValue& row,
                               const char* label)
{
    double values[maxRowLength] = {};
    const std::size_t count = std::min(row.CountChildren(), maxRowLength);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = row.AsArray()[i]->AsNumber();
    }
    // Any non-finite value rejects the whole row, leaving the stored array unchanged.
    if (!ImGui::DragScalarN(label, ImGuiDataType_Double, values, static_cast<int>(count), 0.01f, nullptr, nullptr,
                            "%.4g") ||
        !std::all_of(values, values + count, [](double v) { return std::isfinite(v); })) {
        return false;
    }
    replace(parent, key, index, numberArray(values, count));
    return true;
}

// Fills `values` with the stored channels and overwrites only those the widget really changed, so
// an untouched 0.3 is not turned into its byte-rounded value.
void ParamsTreeEditor::editColour(const JSONValue& stored, const float* edited, double* values)
{
    for (std::size_t i = 0; i < stored.CountChildren(); ++i) {
        const double before = stored.AsArray()[i]->AsNumber();
        values[i] = before;
        // The colour widget's 0-255 fields hand back every channel as a whole 255th, so a channel
        // the author left reads as its stored value rounded that way.
        const float shown = static_cast<float>(before);
        // Rounds to the nearest 255th, away from zero at the half: 0.3 gives 76.5, which rounds to
        // 77, and 77/255 ≈ 0.302 is read as unchanged.
        const float asByte =
            static_cast<float>(static_cast<int>(shown * 255.0f + (shown >= 0.0f ? 0.5f : -0.5f))) / 255.0f;
        if (edited[i] != shown && edited[i] != asByte) {
            // The float's shortest text: 51 / 255 is 0.2, not 0.20000000298023224.
            char text[32];
            const char* end = std::to_chars(text, text + sizeof text, edited[i]).ptr;
            std::from_chars(text, end, values[i]);
        }
    }
}

} // namespace Halix
