#pragma once

// Internal to the fuzz targets: how a target reports a fault that is not a crash, and the one
// place that tells the documented refusal of an input from a fault.

#include <Halix/System/AssertException.h>
#include <Halix/System/ExceptionInterface.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace Halix::Fuzz {

// A broken invariant found by a target. Deliberately outside the exception family: it passes every
// handler of the system, so libFuzzer stops on it (through terminate) and the replay test fails
// with its text.
class FuzzFinding : public std::logic_error {
public:
    FuzzFinding(const std::string& target, const std::string& what) : std::logic_error(target + ": " + what) {}
};

// Runs `load`; true when it returned, false when it refused the input with an exception of the
// family (its message then in `refusal` when given). An assertion is a fault (an unchecked value
// reached a precondition) and passes on, as does everything outside the family.
template <typename Load>
bool loadOrRefuse(Load&& load, std::string* refusal = nullptr)
{
    try {
        std::forward<Load>(load)();
        return true;
    } catch (const AssertException&) {
        throw;
    } catch (const ExceptionInterface& e) {
        if (refusal != nullptr) {
            *refusal = e.getMessage();
        }
        return false;
    }
}

} // namespace Halix::Fuzz
