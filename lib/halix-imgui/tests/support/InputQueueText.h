#pragma once

// What a context holds in its queue of input events not yet processed by ImGui::NewFrame, as short
// texts: "pos 10,20 mouse", "button 1 down touch", "wheel -1.5,2 mouse", "key A down",
// "key ModCtrl up", "text U+00E9", "focus 1".

#include <imgui.h>

#include <string>

namespace HalixTest {

std::string describeInputQueue(ImGuiContext* context);
// Drops the queued events unprocessed, so the next events compare against the processed state.
void clearInputQueue(ImGuiContext* context);

} // namespace HalixTest
