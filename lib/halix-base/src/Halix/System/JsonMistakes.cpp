/*
 * Lets a thread collect JSON format mistakes instead of stopping at the first. refuse and
 * refuseValue throw the mistake when the thread has no collector; otherwise they hand it over with
 * its field (empty for refuse) and return.
 */
#include <Halix/System/JsonMistakes.h>

namespace Halix {

namespace {

thread_local JsonMistakes::Collector collectorOfThread = nullptr;

} // namespace

JsonMistakes::Collector JsonMistakes::setCollector(Collector collector)
{
    const Collector before = collectorOfThread;
    collectorOfThread = collector;
    return before;
}

void JsonMistakes::refuse(const IllegalFormatException& mistake)
{
    if (collectorOfThread == nullptr) {
        throw mistake;
    }
    collectorOfThread(mistake, std::string());
}

void JsonMistakes::refuseValue(const IllegalFormatException& mistake, const std::string& field)
{
    if (collectorOfThread == nullptr) {
        throw mistake;
    }
    collectorOfThread(mistake, field);
}

} // namespace Halix
