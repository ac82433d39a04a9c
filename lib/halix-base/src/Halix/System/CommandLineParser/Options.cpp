/*
 * Keeps options in the order added and refuses one with the same short name, or the same non-empty
 * long name, as one already held. Lookups by name go through findMatch, which returns the first
 * option whose match accepts the name; getOption and getOptionValues throw when none does, and
 * getOptionValues falls back to the defaults when no value was given. CommandLineParser uses one
 * set for the definitions and another for the options found on the command line.
 */
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {

const char* const kComponent = "halix-base";

// Names the held option first and the new one second.
UString conflictText(const Option& held, const Option& added)
{
    return "registered: \"-" + held.opt + " --" + held.longOpt + "  '" + held.description + "'\", conflicting: \"-" + added.opt + " --" +
           added.longOpt + "  '" + added.description + "'\"";
}

} // namespace

Options::Options() = default;

Options::~Options() = default;

void Options::addOption(const Option& option)
{
    for (const Option& held : options) {
        if (held.opt == option.opt) {
            throw IllegalParametersException(kComponent, "Option.opt matches already registed option", __PRETTY_FUNCTION__, __FILE__,
                                             __LINE__, conflictText(held, option).c_str());
        }
        // Empty long names may repeat, since an option need not have one.
        if (!option.longOpt.isEmpty() && option.longOpt == held.longOpt) {
            throw IllegalParametersException(kComponent, "Option.longOpt matches already registed option", __PRETTY_FUNCTION__, __FILE__,
                                             __LINE__, conflictText(held, option).c_str());
        }
    }
    options.push_back(option);
}

bool Options::hasOption(const UString& name) const
{
    return findMatch(name) != nullptr;
}

bool Options::hasOption(const Option& option) const
{
    // Compares short names only, whereas hasOption by name also accepts long names.
    for (const Option& held : options) {
        if (held.opt == option.opt) {
            return true;
        }
    }
    return false;
}

const std::vector<Option>& Options::getOptions() const
{
    return options;
}

Option Options::getOption(const UString& optionName) const
{
    if (optionName.isEmpty()) {
        throw IllegalParametersException(kComponent, "Parameter 'optionName' is less than one character long", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, optionName.c_str());
    }
    const Option* option = findMatch(optionName);
    if (option == nullptr) {
        throw IllegalFormatException(kComponent, "Cannot find option", __PRETTY_FUNCTION__, __FILE__, __LINE__, optionName.c_str());
    }
    // Returns a copy, so the caller can set values on it without touching the definition;
    // CommandLineParser stores its values on such a copy.
    return *option;
}

std::vector<Option> Options::getRequiredOptions() const
{
    std::vector<Option> required;
    for (const Option& held : options) {
        if (held.required) {
            required.push_back(held);
        }
    }
    return required;
}

std::vector<UString> Options::getOptionValues(const UString& optionName) const
{
    if (optionName.isEmpty()) {
        throw IllegalParametersException(kComponent, "Parameter 'optionName' is less than one character long", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, optionName.c_str());
    }
    const Option* option = findMatch(optionName);
    if (option == nullptr) {
        throw ObjectNotFoundException(kComponent, "Cannot find given option", __PRETTY_FUNCTION__, __FILE__, __LINE__, optionName.c_str());
    }
    // An empty first value stands for "not given": the defaults answer instead.
    if (!option->argValues.empty() && !option->argValues.front().isEmpty()) {
        return option->argValues;
    }
    return option->argDefaultValues;
}

const Option* Options::findMatch(const UString& name) const
{
    // At most one option can match: addOption keeps short names and non-empty long names unique,
    // and an empty long name matches nothing.
    for (const Option& held : options) {
        if (held.match(name)) {
            return &held;
        }
    }
    return nullptr;
}

} // namespace Halix
