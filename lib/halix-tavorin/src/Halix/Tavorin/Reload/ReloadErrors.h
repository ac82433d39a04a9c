#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/UString.h>

#include <cstddef>
#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace Halix {

class DemoPart;

// The errors live reload shows in its strip: a failed change is kept for the file its message
// names (the longest of the names the demo gave its files, else a fallback) until that file, or
// the change that caused it, loads again; a part set aside while the demo plays until it is gone.
// Every failure writes one WARNING line in the log.
class ReloadErrors {
public:
    // What the strip and the log say about a failure: the exception's message and what it names
    // (for JSON syntax errors "<file>: line L, column C"; for shaders the file and the compiler's log).
    static UString describe(const std::exception_ptr& failure);
    // The strip's line for a failed change of `file`: the failure, led by the file name unless the
    // failure names it already.
    static UString failureText(const UString& file, const std::exception_ptr& failure);

    // `spelled` is a name the demo gave the file `canonicalName`.
    void noteSpelling(const UString& spelled, const UString& canonicalName);
    // Keeps `text` for the file it names (`fallback` when it names none it knows) until that
    // file, or `cause` when not empty, loads again.
    void set(const UString& fallback, const UString& text, const UString& cause);
    // A failed change of `file` found while the file may still be written (it changed within the
    // quiet period): kept out of the strip and the log until releaseHeld shows it, and dropped
    // when the file loads again or fails again.
    void hold(const UString& file, const UString& text);
    bool hasHeld() const { return !held.empty(); }
    // Shows (as set does) each held failure whose file `isQuiet(file)` says has been quiet since.
    template <typename IsQuiet>
    void releaseHeld(IsQuiet isQuiet)
    {
        for (size_t i = 0; i < held.size();) {
            if (isQuiet(held[i].first)) {
                const std::pair<UString, UString> shown = held[i];
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
                set(shown.first, shown.second, shown.first);
            } else {
                ++i;
            }
        }
    }
    // `file` loaded again: the errors it named or caused go, and its held failure.
    void clear(const UString& file);
    // Every file's error goes, held or shown (the parts set aside stay).
    void clearFiles();
    // `part` was set aside after `failure`.
    void setPartAside(const DemoPart& part, const std::exception_ptr& failure);
    // `part` is gone: it is no longer set aside.
    void forgetPart(const DemoPart* part);

    // One line per failed file, then per part set aside, or empty.
    const UString& getText() const;
    bool hasErrors() const;

private:
    // The canonical name of the known file `text` names, spelled as the demo spells it.
    UString namedFile(const UString& text, const UString& fallback) const;
    void updateText();

    struct Error {
        UString text;
        UString cause;
    };
    // By the file each failure names.
    std::map<UString, Error> errors;
    // Held failures: the file changed and the strip's line.
    std::vector<std::pair<UString, UString>> held;
    // The parts set aside, in the order they failed, with their errors.
    std::vector<std::pair<const DemoPart*, UString>> partErrors;
    // Every name a known file was given, to its canonical name.
    std::map<UString, UString> spellings;
    UString text;
};

} // namespace Halix
