#include <Halix/System/MessageText.h>

namespace Halix::MessageText {

namespace {

// Where to cut: at most maxShown bytes, moved back to the start of a UTF-8 sequence.
size_t cutAt(const std::string& text)
{
    size_t at = maxShown;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

std::string lengthText(const std::string& text)
{
    return " (" + std::to_string(text.size()) + " bytes)";
}

} // namespace

std::string cut(const std::string& text)
{
    if (text.size() <= maxShown) {
        return text;
    }
    return text.substr(0, cutAt(text)) + "..." + lengthText(text);
}

std::string quote(const std::string& text)
{
    if (text.size() <= maxShown) {
        return "\"" + text + "\"";
    }
    return "\"" + text.substr(0, cutAt(text)) + "...\"" + lengthText(text);
}

} // namespace Halix::MessageText
