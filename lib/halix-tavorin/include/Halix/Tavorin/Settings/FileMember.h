#pragma once

#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <string>

class JSONValue;

namespace Halix {

class DemoPartSettings;

// The member of the demo file whose text names a file the demo uses (a picture, a model, a font,
// a shader, a script, the music, the beats file). An error about that file names the member and
// the demo file, as every error about the demo file does:
//   Error: FileNotFoundException: Cannot load texture file [<file>] (field
//   "root.demoparts[0].params.texture.source") [<demo file>]
class HALIX_TAVORIN_API FileMember {
public:
    // No member: an error passes unchanged.
    FileMember() = default;
    // `field` is the member's dotted path ("root.general.music").
    FileMember(const UString& field, const UString& demoFile);

    bool isSet() const;
    const UString& getField() const;
    const UString& getDemoFile() const;
    // " (field \"<path>\")": what a message about the file adds after its own words.
    std::string fieldText() const;

    // Runs `use`; an error of the exception family it throws leaves as nameError() makes it.
    template <typename Use>
    void use(Use&& use) const
    {
        try {
            use();
        } catch (const ExceptionInterface& error) {
            if (!isSet() || !(isNameable(error) || isAboutMembersOfTheFile(error))) {
                throw;
            }
            throwNamed(error);
        }
    }

    // Runs `call` of a part made from `settings` (create, a frame, ...); an error about a file that
    // a string member of its "params" names (the member's text ends the file's path the error
    // gives, after a '/') names that member. Settings without an entry path pass errors unchanged.
    // The ERROR line of a file the part goes on without (a model drawn as the built-in shape, a
    // picture the fallback replaces) names the member and the demo file the same way.
    template <typename Call>
    static void useInPart(const DemoPartSettings* settings, Call&& call)
    {
        const PartNamer namer(settings);
        try {
            call();
        } catch (const ExceptionInterface& error) {
            if (settings == nullptr || !isNameable(error)) {
                throw;
            }
            const FileMember member = findInPart(*settings, error);
            if (!member.isSet()) {
                throw;
            }
            member.throwNamed(error);
        }
    }

    // The member of `settings`' "params" whose text names the file `error` is about; none when no
    // string member's text (the longest first) is in the error's message or resources after a '/'
    // (or, given as an absolute path, at all) and before the end, a quote, a bracket, a space, a
    // colon or a semicolon.
    static FileMember findInPart(const DemoPartSettings& settings, const ExceptionInterface& error);
    // The same for a failure's `text` (its message and the file's path).
    static FileMember findInPart(const DemoPartSettings& settings, const std::string& text);

    // While it lives, a failure's text (FileReadRecorder::nameFailure) about a file a string member
    // of the part's "params" names ends with fieldText() and the demo file in brackets. Settings
    // without an entry path, and a text that names a member already, leave the text unchanged.
    class HALIX_TAVORIN_API PartNamer : public FileReadRecorder::FailureNamer {
    public:
        explicit PartNamer(const DemoPartSettings* settings);
        UString nameFailure(const UString& path, const UString& message) const override;

    private:
        const DemoPartSettings* settings;
        const FileReadRecorder::NamerScope scope;
    };

    // Throws `error` again, of its own class: its resources (the file, lines joined by "; ") in
    // brackets and fieldText() after its message, the demo file as its resources.
    [[noreturn]] void throwNamed(const ExceptionInterface& error) const;

    // False for a failed assertion (a fault of the program, not of a file) and for an error that
    // names a member of the demo file already ("in field \"", "(field \"", "at \"root.").
    static bool isNameable(const ExceptionInterface& error);
    // True when `error` names a member inside the file this member names (a beats file's
    // "root.frameRate"), not one of the demo file: its resources are that other file.
    bool isAboutMembersOfTheFile(const ExceptionInterface& error) const;

private:
    UString field;
    UString demoFile;
};

} // namespace Halix
