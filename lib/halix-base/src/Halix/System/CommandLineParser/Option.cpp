/*
 * Holds one command-line option: a one-character short name, an optional long name of two or more
 * characters, a description, and three lists of argument names, default values and given values.
 * The constructor checks the names. Each list setter first sets the argument count through
 * setArgAmount, which resizes all three lists together (a count of 0 only clears hasArgs), and
 * then fills its own list. match decides by a name's length whether it is compared with the short
 * or the long name.
 */
#include <Halix/System/CommandLineParser/Option.h>
#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {
const char* const kComponent = "halix-base";
}

Option::Option() = default;

Option::Option(const UString& opt, const UString& longOpt, const UString& description)
    : opt(opt), longOpt(longOpt), description(description)
{
    // Length is counted as UString counts it, so the short name must be exactly one such
    // character.
    const size_t optLength = opt.getLength();
    if (optLength < 1) {
        throw IllegalParametersException(kComponent, "Parameter 'opt' is less than one character long", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, opt.c_str());
    }
    if (optLength > 1) {
        throw IllegalParametersException(kComponent, "Parameter 'opt' is more than one character long", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, opt.c_str());
    }
    // An empty long name is allowed; a one-character one could never match, since match compares
    // one-character names only with opt.
    if (!longOpt.isEmpty() && longOpt.getLength() == 1) {
        throw IllegalParametersException(kComponent, "Parameter 'longOpt' is set and less than two character long", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, longOpt.c_str());
    }
}

void Option::setRequired(bool newRequired)
{
    required = newRequired;
}

void Option::setArgAmount(int count)
{
    HALIX_ASSERT(kComponent, count >= 0);
    // A count of 0 clears hasArgs but leaves the lists as they were.
    if (count == 0) {
        hasArgs = false;
        return;
    }
    hasArgs = true;
    const size_t size = static_cast<size_t>(count);
    // New entries are empty UStrings, which getOptionValues and the parser take to mean no value
    // was given.
    argNames.resize(size);
    argDefaultValues.resize(size);
    argValues.resize(size);
}

void Option::setArgList(std::vector<UString>& list, const std::vector<UString>& values)
{
    // `values` may be one of the three lists itself: resizing it to its own size changes nothing.
    setArgAmount(static_cast<int>(values.size()));
    list = values;
}

void Option::setArgNames(const UString& name0)
{
    // Setting names also fixes the argument count: one name makes every list one entry long and
    // sets hasArgs.
    setArgList(argNames, {name0});
}

void Option::setArgNames(const UString& name0, const UString& name1)
{
    setArgList(argNames, {name0, name1});
}

void Option::setArgNames(const UString& name0, const UString& name1, const UString& name2)
{
    setArgList(argNames, {name0, name1, name2});
}

void Option::setArgNames(const std::vector<UString>& names)
{
    setArgList(argNames, names);
}

void Option::setArgDefaultValues(const UString& value0)
{
    setArgList(argDefaultValues, {value0});
}

void Option::setArgDefaultValues(const UString& value0, const UString& value1)
{
    setArgList(argDefaultValues, {value0, value1});
}

void Option::setArgDefaultValues(const UString& value0, const UString& value1, const UString& value2)
{
    setArgList(argDefaultValues, {value0, value1, value2});
}

void Option::setArgDefaultValues(const std::vector<UString>& values)
{
    setArgList(argDefaultValues, values);
}

void Option::setArgValues(const UString& value0)
{
    setArgList(argValues, {value0});
}

void Option::setArgValues(const UString& value0, const UString& value1)
{
    setArgList(argValues, {value0, value1});
}

void Option::setArgValues(const UString& value0, const UString& value1, const UString& value2)
{
    setArgList(argValues, {value0, value1, value2});
}

void Option::setArgValues(const std::vector<UString>& values)
{
    setArgList(argValues, values);
}

bool Option::match(const UString& name) const
{
    // An empty name matches no option.
    if (name.isEmpty()) {
        return false;
    }
    // A one-character name is only ever compared with the short name.
    if (name.getLength() == 1) {
        return name == opt;
    }
    // An empty long name never equals a name of two or more code points.
    return name == longOpt;
}

} // namespace Halix
