#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/IllegalFormatException.h>

#include <string>

namespace Halix {

// Where the demo file's readers send a mistake they can step past (an unknown name of a member
// that has a default) while a collector is set on the thread: a check of a demo sets one to list
// every such mistake of a part instead of the first. Without one the mistake is thrown, as every
// other error of the file.
class HALIX_BASE_API JsonMistakes {
public:
    // `field` is the dotted path of a value the reader replaced after the mistake (see
    // refuseValue); "" for a mistake whose reader gives its default.
    using Collector = void (*)(const IllegalFormatException& mistake, const std::string& field);

    // Sets the thread's collector (nullptr: none) and returns the one before.
    static Collector setCollector(Collector collector);

    // Hands `mistake` to the thread's collector and returns, the reader then giving its default;
    // throws it without a collector.
    static void refuse(const IllegalFormatException& mistake);
    // As refuse, for a value at `field` that the reader replaces with a stand-in to read on: what
    // later readers find wrong with the stand-in is the same mistake, and the collector tells it once.
    static void refuseValue(const IllegalFormatException& mistake, const std::string& field);
};

} // namespace Halix
