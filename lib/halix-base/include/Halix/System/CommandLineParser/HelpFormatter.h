#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/CommandLineParser/Option.h>
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/UString.h>

namespace Halix {

// The usage text of a definition:
//
//   usage: <appName> -x <N>
//    -x <N>              Required thing
//    -i,--input <FILE>   Input file (default: data/tavorin.json)
//    -h,--help           This help (and exit)
//   <empty line>
//
// The first line lists the required options by short name; then every option has a line whose
// description starts three blanks after the end of the longest option column.
class HALIX_BASE_API HelpFormatter {
public:
    // " -i,--input <FILE>": short name, long name when there is one, argument names.
    UString generateOptionString(const Option& option) const;
    UString generateString(const UString& appName, const Options& options) const;
    // generateString, a line end, then a flush of standard output.
    void printHelp(const UString& appName, const Options& options) const;
};

} // namespace Halix
