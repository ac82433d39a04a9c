#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/CommandLineParser/Option.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// An ordered set of options. No two hold byte-equal short names, and no two hold byte-equal
// non-empty long names; options without a long name never conflict through it.
class HALIX_BASE_API Options {
public:
    Options();
    virtual ~Options();

    // Appends a copy; throws IllegalParametersException "Option.opt matches already registed option"
    // or "Option.longOpt matches already registed option" on a conflict with a held option.
    void addOption(const Option& option);

    // Whether some option matches the name (Option::match).
    bool hasOption(const UString& name) const;
    // Whether some option has the same short name; long names are not compared.
    bool hasOption(const Option& option) const;

    const std::vector<Option>& getOptions() const;
    // A copy of the first matching option; IllegalFormatException "Cannot find option" when none.
    Option getOption(const UString& optionName) const;
    std::vector<Option> getRequiredOptions() const;
    // The first matching option's values, or its default values when it has none or its first value
    // is empty; ObjectNotFoundException "Cannot find given option" when none matches.
    std::vector<UString> getOptionValues(const UString& optionName) const;

private:
    // The first option matching the name, or null.
    const Option* findMatch(const UString& name) const;

    std::vector<Option> options;
};

} // namespace Halix
