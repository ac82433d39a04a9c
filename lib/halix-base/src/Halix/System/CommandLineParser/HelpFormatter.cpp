/*
 * Builds the usage text for a set of options: a usage line naming the required options with their
 * argument placeholders, then one line per defined option with its description aligned in a
 * column. printHelp writes that text to standard output.
 */
#include <Halix/System/CommandLineParser/HelpFormatter.h>

#include <algorithm>
#include <iostream>

namespace Halix {

UString HelpFormatter::generateOptionString(const Option& option) const
{
    UString text(" -");
    text.append(option.opt);
    if (!option.longOpt.isEmpty()) {
        text.append(",--");
        text.append(option.longOpt);
    }
    if (option.hasArgs) {
        for (const UString& name : option.argNames) {
            text.append(" <");
            text.append(name);
            text.append(">");
        }
    }
    return text;
}

UString HelpFormatter::generateString(const UString& appName, const Options& options) const
{
    UString text("usage: ");
    text.append(appName);
    for (const Option& option : options.getRequiredOptions()) {
        text.append(" -");
        text.append(option.opt);
        if (option.hasArgs) {
            for (const UString& name : option.argNames) {
                text.append(" <");
                text.append(name);
                text.append(">");
            }
        }
    }
    text.append("\n");

    std::vector<UString> columns;
    // width ends as the longest option column; descriptions then start 3 spaces past it, so with
    // columns of 10 and 6 characters the padding is 3 and 7 spaces.
    size_t width = 0;
    for (const Option& option : options.getOptions()) {
        columns.push_back(generateOptionString(option));
        width = std::max(width, columns.back().getLength());
    }

    const std::vector<Option>& all = options.getOptions();
    for (size_t i = 0; i < all.size(); ++i) {
        const Option& option = all[i];
        text.append(columns[i]);
        text.append(std::string(width - columns[i].getLength() + 3, ' '));
        text.append(option.description);
        // Defaults are shown only when the first one is non-empty, the same rule under which the
        // parser applies them.
        if (!option.argDefaultValues.empty() && !option.argDefaultValues.front().isEmpty()) {
            text.append(" (default:");
            for (const UString& value : option.argDefaultValues) {
                text.append(" ");
                text.append(value);
            }
            text.append(")");
        }
        text.append("\n");
    }
    text.append("\n");
    return text;
}

void HelpFormatter::printHelp(const UString& appName, const Options& options) const
{
    std::cout << generateString(appName, options) << std::endl;
}

} // namespace Halix
