/*
 * Draws one error strip into ImGui's foreground draw list. It measures the wrapped text in the
 * chosen font, caps its height, fills a red band and draws the text clipped to it.
 */
#include "ReloadErrorStrip.h"

#include <algorithm>

namespace Halix {

void ReloadErrorStrip::draw(const UString& text, ImFont* font, float top, float width)
{
    ImFont* used = font != nullptr ? font : ImGui::GetFont();
    const float size = font != nullptr ? font->LegacySize : ImGui::GetFontSize();
    const float padding = 6.0f;
    const char* begin = text.c_str();
    const ImVec2 textSize = used->CalcTextSizeA(size, width - 2.0f * padding, width - 2.0f * padding, begin);
    // At most a third of the window (at least one line), so that the demo stays in sight.
    const float windowHeight = ImGui::GetIO().DisplaySize.y;
    // E.g. window 900 high, font 16: cap is max(300, 28) = 300, so 500 pixels of text get a
    // 300-pixel band.
    const float height = std::min(textSize.y + 2.0f * padding, std::max(windowHeight / 3.0f, size + 2.0f * padding));
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec4 clip(0.0f, top, width, top + height);
    list->AddRectFilled(ImVec2(0.0f, top), ImVec2(width, top + height), IM_COL32(140, 0, 0, 235));
    list->AddText(used, size, ImVec2(padding, top + padding), IM_COL32(255, 255, 255, 255), begin, nullptr,
                  width - 2.0f * padding, &clip);
}

} // namespace Halix
