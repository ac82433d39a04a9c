/*
 * Keeps the texts shown in the live reload strip. File failures are keyed by the canonical file
 * each names, parts set aside sit in failure order, and held failures stay apart until released.
 * Each change that alters what is shown rebuilds one joined text through updateText. spellings
 * maps every name a file was given to its canonical name, so namedFile can find the file a message
 * names.
 */
#include "ReloadErrors.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <algorithm>
#include <string>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

// One line in the log, as an error is one line in production: a compiler's or a script engine's
// lines are joined by "; " (the strip shows them as they are).
void logWarning(const UString& text)
{
    std::string line = text.c_str();
    // The search resumes where the replacement starts, which now holds ';', e.g. "a\nb\nc" becomes
    // "a; b; c".
    for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
        line.replace(at, 1, "; ");
    }
    LOG_WARNING(component, UString(line.c_str()));
}

} // namespace

UString ReloadErrors::describe(const std::exception_ptr& failure)
{
    // Trailing newlines and spaces go, e.g. "bad header\n\n" becomes "bad header".
    const auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return UString(text.c_str());
    };
    try {
        std::rethrow_exception(failure);
    } catch (const ExceptionInterface& e) {
        std::string text = e.getMessage();
        // What the exception names follows its message after ": ".
        if (!e.getResources().empty()) {
            text += ": " + e.getResources();
        }
        return trimmed(text);
    } catch (const std::exception& e) {
        return trimmed(e.what());
    } catch (...) {
    }
    // Any other thrown type gives this fixed text.
    return UString("unknown failure");
}

UString ReloadErrors::failureText(const UString& file, const std::exception_ptr& failure)
{
    const UString text = describe(failure);
    // E.g. "a.png: bad header" stays; "bad header" becomes "a.png: bad header".
    if (std::string(text.c_str()).find(file.c_str()) != std::string::npos) {
        return text;
    }
    return file + ": " + text;
}

void ReloadErrors::noteSpelling(const UString& spelled, const UString& canonicalName)
{
    // An empty spelling would be found in every message, so it is not kept.
    if (!spelled.isEmpty()) {
        spellings[spelled] = canonicalName;
        // The canonical name maps to itself, so a message using it is also matched.
        spellings[canonicalName] = canonicalName;
    }
}

void ReloadErrors::hold(const UString& file, const UString& failure)
{
    // One held failure per file: a newer one replaces the older.
    for (auto& entry : held) {
        if (entry.first == file) {
            entry.second = failure;
            return;
        }
    }
    held.emplace_back(file, failure);
}

void ReloadErrors::set(const UString& fallback, const UString& failure, const UString& cause)
{
    // A failure that is now shown drops the held one for the same cause.
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&cause](const std::pair<UString, UString>& h) { return h.first == cause; }),
               held.end());
    logWarning(UString("Reload failed: ") + failure);
    // A second failure naming the same file replaces the first.
    errors[namedFile(failure, fallback)] = Error{failure, cause};
    updateText();
}

void ReloadErrors::clear(const UString& file)
{
    held.erase(std::remove_if(held.begin(), held.end(),
                              [&file](const std::pair<UString, UString>& h) { return h.first == file; }),
               held.end());
    bool cleared = false;
    for (auto it = errors.begin(); it != errors.end();) {
        // Errors are removed both when named by `file` and when `file` caused them.
        if (it->first == file || it->second.cause == file) {
            it = errors.erase(it);
            cleared = true;
        } else {
            ++it;
        }
    }
    // The text is rebuilt only when something was removed.
    if (cleared) {
        updateText();
    }
}

void ReloadErrors::clearFiles()
{
    held.clear();
    errors.clear();
    updateText();
}

void ReloadErrors::setPartAside(const DemoPart& part, const std::exception_ptr& failure)
{
    // A part without a name is known by its type.
    const UString name = part.getName().isEmpty() ? part.getSettings().type : part.getName();
    const UString line = "Part \"" + name + "\" is not drawn: " + describe(failure);
    logWarning(line);
    partErrors.emplace_back(&part, line);
    updateText();
}

void ReloadErrors::forgetPart(const DemoPart* part)
{
    const size_t before = partErrors.size();
    partErrors.erase(std::remove_if(partErrors.begin(), partErrors.end(),
                                    [part](const std::pair<const DemoPart*, UString>& e) { return e.first == part; }),
                     partErrors.end());
    // The text is rebuilt only when this part had an error.
    if (partErrors.size() != before) {
        updateText();
    }
}

const UString& ReloadErrors::getText() const
{
    return text;
}

bool ReloadErrors::hasErrors() const
{
    return !errors.empty() || !partErrors.empty();
}

UString ReloadErrors::namedFile(const UString& failure, const UString& fallback) const
{
    // The longest spelling found wins: "a/b.png" and not "b.png" in ".../a/b.png".
    const std::string haystack(failure.c_str());
    UString named = fallback;
    size_t longest = 0;
    // E.g. spellings "b.png" and "a/b.png" both in ".../a/b.png": the longer is found second or
    // first, and only a strictly longer one replaces the name.
    for (const auto& spelling : spellings) {
        const size_t length = std::char_traits<char>::length(spelling.first.c_str());
        if (length > longest && haystack.find(spelling.first.c_str()) != std::string::npos) {
            named = spelling.second;
            longest = length;
        }
    }
    return named;
}

void ReloadErrors::updateText()
{
    // File errors come first in name order, then parts in the order they failed.
    text = UString();
    for (const auto& error : errors) {
        if (!text.isEmpty()) {
            text.append("\n");
        }
        text.append(error.second.text);
    }
    for (const auto& error : partErrors) {
        if (!text.isEmpty()) {
            text.append("\n");
        }
        text.append(error.second);
    }
}

} // namespace Halix
