#pragma once

// Internal to libhalix-tavorin: small Dear ImGui helpers shared by the editor overlay's classes.

#include <imgui.h>

#include <string>

namespace Halix {

// ImGui::InputText on a growable buffer: a text of any length edits without overflow or cut.
// True when the text changed.
inline bool inputTextGrowing(const char* label, std::string& buffer, ImGuiInputTextFlags flags = 0)
{
    const auto resize = [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
            auto* text = static_cast<std::string*>(data->UserData);
            text->resize(static_cast<size_t>(data->BufTextLen));
            data->Buf = text->data();
        }
        return 0;
    };
    return ImGui::InputText(label, buffer.data(), buffer.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                            resize, &buffer);
}

} // namespace Halix
