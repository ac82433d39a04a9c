#pragma once
// Work prepared ahead on another thread, as live reload does it.

#include <Halix/System/Exceptions.h>

#include <string>
#include <thread>

namespace Halix {

// Runs `prepare` (returning whether it prepared something) on a thread of its own; `failure` gets
// the message of what it threw.
template <typename Prepare>
bool prepareElsewhere(Prepare prepare, std::string* failure = nullptr)
{
    bool prepared = false;
    std::thread([&] {
        try {
            prepared = prepare();
        } catch (const ExceptionInterface& e) {
            if (failure != nullptr) {
                *failure = e.getMessage();
            }
        }
    }).join();
    return prepared;
}

} // namespace Halix
