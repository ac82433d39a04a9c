#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/JSONValue.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Halix {

// The text of a JSON document as its author wrote it, with the byte range of every value in it, so
// that a changed tree is written back as splices of that text. Wherever the tree holds what the
// text reads as, the text is kept byte for byte (key order, whitespace, line ends, the spelling of
// numbers and escapes); a changed scalar gets new text in its own range; a member or element
// that is gone takes its own lines with it; a new one takes the indentation and separators of its
// neighbours. Members new to an object follow the existing ones; elements new to an array go where
// the tree has them.
class HALIX_BASE_API JsonSourceText
{
public:
    JsonSourceText();
    ~JsonSourceText();
    JsonSourceText(JsonSourceText&&) noexcept;
    JsonSourceText& operator=(JsonSourceText&&) noexcept;

    // The most values a source text may hold. Each one's place costs about 150 bytes beside the
    // text (many times the text of a small number), so that a large file, say of keyframes, would
    // take gigabytes; one with more values is not taken (and the editor writes it anew).
    static constexpr std::size_t maxValues = std::size_t(1) << 19;

    // Takes UTF-8 text. False, and the source empty, when it is not one JSON value as the tree
    // reader reads it or holds more than maxValues values.
    bool assign(const std::string& text);
    void clear();
    bool isEmpty() const;
    const std::string& getText() const;

    // True when `tree` is exactly what the text reads as.
    bool matches(const JSONValue& tree) const;
    // The text of `tree`, spliced into the source text; the source must not be empty. Where the
    // tree differs from the text, a value that one of the `earlier` texts (the newest first) holds
    // exactly at the same place (member names and element indexes from the root) is written as
    // that text has it: an undo past a save gets back the author's spelling and layout.
    std::string render(const JSONValue& tree, const std::vector<const JsonSourceText*>& earlier = {}) const;

    // The text of a value written anew: numbers as the shortest text that reads back to the same
    // double, text as UTF-8, objects one member a line at `indent` plus `unit`, arrays of scalars
    // on one line, and in an array of objects holding only scalars and arrays of scalars (the
    // keys of a track) each object on a line of its own.
    static std::string format(const JSONValue& value, const std::string& indent, const std::string& unit,
                              const std::string& newline);

private:
    struct Node;
    class Parser;
    class Renderer;

    std::string text;
    std::vector<Node> nodes; // depth first; the root first
    std::string unit;        // one level of indentation as the text has it
    std::string newline;     // "\r\n" when the text ends its lines so, else "\n"
};

} // namespace Halix
