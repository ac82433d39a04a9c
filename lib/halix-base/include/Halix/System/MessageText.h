#pragma once

// Names and texts from files quoted in messages and log lines: a file name, a glTF URI (a data: URI
// holds a whole encoded file) or a parser's excerpt is shown whole up to a length, and beyond it cut
// with "..." and its length, so that one hostile name cannot make an ERROR line of megabytes.

#include <Halix/System/BaseExport.h>

#include <cstddef>
#include <string>

namespace Halix::MessageText {

// The longest text shown whole, in bytes.
constexpr size_t maxShown = 256;

// `text`, or its first bytes (at most maxShown, never part of a UTF-8 sequence) followed by
// "... (N bytes)".
HALIX_BASE_API std::string cut(const std::string& text);

// "\"text\"", or "\"<first bytes>...\" (N bytes)".
HALIX_BASE_API std::string quote(const std::string& text);

} // namespace Halix::MessageText
