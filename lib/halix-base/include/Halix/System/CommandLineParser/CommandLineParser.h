#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/CommandLineParser/Option.h>
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// Reads a program's arguments against a definition and records the options given, with their
// argument values, followed by the defined options that carry a default value and were not given.
//
// Syntax: "-x" or "--name" designate an option ("--x" works too: a one-code-point name is always
// a short name); an option with arguments takes the following arguments, as many as it has
// argument names, none of which may begin with "-". Arguments that do not begin with "-" are
// otherwise ignored, and so is "-psn_..." (added by some launchers). "--name=value" is not
// recognised as a name and a value.
//
// A parser serves one parse: the recorded set is never emptied, so a second parse fails as soon as
// it records an option again. A failed parse keeps what it recorded before the failure.
class HALIX_BASE_API CommandLineParser {
public:
    // `args` holds the program name first; it is never read as an option. Throws the exceptions of
    // the option lookups and IllegalFormatException for malformed or missing options and arguments.
    void parse(const Options& options, const std::vector<UString>& args);
    void parse(const Options& options, int argc, char** argv);

    // By short or long name.
    bool hasOption(const UString& name) const;
    // By the option's long name: an option without one is never reported.
    bool hasOption(const Option& option) const;
    // The given values, or the defaults when the first given value is empty.
    std::vector<UString> getOptionValues(const UString& name) const;
    // By the option's long name; throws for an option without one.
    std::vector<UString> getOptionValues(const Option& option) const;
    // In the order they were recorded.
    const std::vector<Option>& getOptions() const;

private:
    Options parsed;
};

} // namespace Halix
