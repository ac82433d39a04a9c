#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

// One command-line option: a short name of one code point (given after "-"), an optional long
// name (given after "--"), a line of help text, a required flag and optional arguments.
//
// A plain value: the fields are public and copied member by member. The three argument lists
// always have the same length: every argument setter first sets the count of all three lists
// (setArgAmount) and then writes only its own list, so the last setter called fixes the count.
class HALIX_BASE_API Option {
public:
    // An empty placeholder: not validated, matches no name.
    Option();
    // Throws IllegalParametersException when `opt` is not exactly one code point or `longOpt` is
    // exactly one code point. An empty `longOpt` means the option has no long name.
    Option(const UString& opt, const UString& longOpt, const UString& description);

    void setRequired(bool required);

    // 0 clears `hasArgs` and leaves the lists as they are; any other count sets `hasArgs` and
    // resizes all three lists (kept entries unchanged, new ones empty). Must not be negative.
    void setArgAmount(int count);

    void setArgNames(const UString& name0);
    void setArgNames(const UString& name0, const UString& name1);
    void setArgNames(const UString& name0, const UString& name1, const UString& name2);
    void setArgNames(const std::vector<UString>& names);

    void setArgDefaultValues(const UString& value0);
    void setArgDefaultValues(const UString& value0, const UString& value1);
    void setArgDefaultValues(const UString& value0, const UString& value1, const UString& value2);
    void setArgDefaultValues(const std::vector<UString>& values);

    void setArgValues(const UString& value0);
    void setArgValues(const UString& value0, const UString& value1);
    void setArgValues(const UString& value0, const UString& value1, const UString& value2);
    void setArgValues(const std::vector<UString>& values);

    // A name of one code point is compared with `opt` only; a longer one with `longOpt` only
    // (long names of two code points included). The empty name matches nothing.
    bool match(const UString& name) const;

    UString opt;
    UString longOpt;
    UString description;
    bool required = false;
    bool hasArgs = false;
    std::vector<UString> argNames;
    std::vector<UString> argDefaultValues;
    std::vector<UString> argValues;

private:
    void setArgList(std::vector<UString>& list, const std::vector<UString>& values);
};

} // namespace Halix
