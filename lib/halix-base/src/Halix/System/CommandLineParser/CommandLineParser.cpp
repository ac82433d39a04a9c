/*
 * Turns an argument list into the options it gives: each dash argument is looked up in the defined
 * Options, the values after it are taken, and the result is collected in `parsed`, itself an
 * Options set. After the scan, a required option that was not given raises an error, and options
 * with a non-empty default are added as if given. The queries answer from `parsed`, so parse must
 * run first. The argc/argv form only copies the arguments into UStrings.
 */
#include <Halix/System/CommandLineParser/CommandLineParser.h>
#include <Halix/System/Exceptions.h>

namespace Halix {

namespace {
const char* const kComponent = "halix-base";
}

// args[0] is taken as the program name and never read as an option; an empty list throws
// IllegalParametersException.
void CommandLineParser::parse(const Options& options, const std::vector<UString>& args)
{
    if (args.empty()) {
        throw IllegalParametersException(kComponent, "Application arguments must have at least one entry", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, "");
    }

    // Arguments without a leading dash are skipped unless taken as values below; i also jumps past
    // the values an option takes.
    for (size_t i = 1; i < args.size(); ++i) {
        const UString& arg = args[i];
        if (!arg.beginsWith("-")) {
            continue;
        }
        Option current;
        if (arg.beginsWith("--")) {
            // getOption throws IllegalFormatException for an unknown long name, and
            // IllegalParametersException for a bare "--", whose name is empty.
            current = options.getOption(arg.substring(2));
        } else {
            const UString name = arg.substring(1);
            if (name.beginsWith("psn_")) {
                // A process serial number some launchers append: not an option of ours.
            } else if (name.getLength() != 1) {
                // Also reached for a lone "-", whose empty name has length 0; the message lists
                // every argument so the offending one can be found.
                UString message("Single dash option is too long: ");
                message.append(name);
                message.append("\nFull argument list: ");
                for (const UString& each : args) {
                    message.append(each);
                    message.append(" ");
                }
                throw IllegalFormatException(kComponent, message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__, name.c_str());
            } else {
                current = options.getOption(name);
            }
        }
        // Both names stay empty only after a psn_ argument, since any option getOption returns has
        // a one-character opt.
        if (current.opt.isEmpty() && current.longOpt.isEmpty()) {
            continue;
        }
        if (current.hasArgs) {
            std::vector<UString> values;
            // Takes exactly one value for each argument name: for "-s 3 -x" with two names, k=0
            // takes "3" and k=1 meets "-x" and throws.
            for (size_t k = 0; k < current.argNames.size(); ++k) {
                const size_t index = i + 1 + k;
                // A negative number ("-1:0.5") is a value, for the option's reader to judge.
                const std::string next = index < args.size() ? args[index].c_str() : std::string();
                // "-1:0.5" and "-.5" pass as values because their second character is a digit or a
                // dot; "-x" and a lone "-" do not.
                const bool negativeNumber = next.size() > 1 && next[0] == '-' &&
                                            ((next[1] >= '0' && next[1] <= '9') || next[1] == '.');
                if (index >= args.size() || (args[index].beginsWith("-") && !negativeNumber)) {
                    throw IllegalFormatException(kComponent, ("Missing required argument(s) for option: '-" + current.opt + "'").c_str(),
                                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
                }
                values.push_back(args[index]);
            }
            current.setArgValues(values);
            // Skipping the taken values keeps one of them from being read as an option on the next
            // turn.
            i += values.size();
        }
        // An option given twice makes addOption throw, because its opt is already held.
        parsed.addOption(current);
    }

    for (const Option& defined : options.getOptions()) {
        if (defined.required && !parsed.hasOption(defined)) {
            throw IllegalFormatException(kComponent, ("Missing required option: '-" + defined.opt + "'").c_str(), __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, "");
        }
    }

    // Options with a default count as given: their values are the defaults.
    for (const Option& defined : options.getOptions()) {
        // The defined Option is added as it was set up, so its values are still empty and
        // getOptionValues answers with its defaults.
        if (!defined.argDefaultValues.empty() && !defined.argDefaultValues.front().isEmpty() && !parsed.hasOption(defined)) {
            parsed.addOption(defined);
        }
    }
}

void CommandLineParser::parse(const Options& options, int argc, char** argv)
{
    std::vector<UString> args;
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    parse(options, args);
}

bool CommandLineParser::hasOption(const UString& name) const
{
    return parsed.hasOption(name);
}

bool CommandLineParser::hasOption(const Option& option) const
{
    // Matches by longOpt only; the short name is not consulted.
    return parsed.hasOption(option.longOpt);
}

std::vector<UString> CommandLineParser::getOptionValues(const UString& name) const
{
    return parsed.getOptionValues(name);
}

std::vector<UString> CommandLineParser::getOptionValues(const Option& option) const
{
    return parsed.getOptionValues(option.longOpt);
}

const std::vector<Option>& CommandLineParser::getOptions() const
{
    // Options in the order they were found: those on the command line first, then those added for
    // their defaults.
    return parsed.getOptions();
}

} // namespace Halix
