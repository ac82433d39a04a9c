#pragma once

#include <Halix/System/ExceptionInterface.h>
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
            if (!isSet() || !isNameable(error)) {
                throw;
            }
            throwNamed(error);
        }
    }

    // Runs `call` of a part made from `settings` (create, a frame, ...); an error about a file that
    // a string member of its "params" names (the member's text ends the file's path the error
    // gives, after a '/') names that member. Settings without an entry path pass errors unchanged.
    template <typename Call>
    static void useInPart(const DemoPartSettings* settings, Call&& call)
    {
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

    // Throws `error` again, of its own class: its resources (the file, lines joined by "; ") in
    // brackets and fieldText() after its message, the demo file as its resources.
    [[noreturn]] void throwNamed(const ExceptionInterface& error) const;

    // False for a failed assertion (a fault of the program, not of a file) and for an error that
    // names a member of the demo file already ("in field \"", "(field \"", "at \"root.").
    static bool isNameable(const ExceptionInterface& error);

private:
    UString field;
    UString demoFile;
};

} // namespace Halix
