#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/UString.h>

#include <exception>
#include <vector>

namespace Halix {

class IWindowOpengl;

// What the owner of live reload does with the work finished on other threads: rebuild what uses
// files prepared (their preparations are dropped after), keep a file's failure, or clear the
// errors of a file loaded again.
class ReloadOutcomes {
public:
    virtual void reload(IWindowOpengl& window, const std::vector<UString>& files) = 0;
    virtual void fail(const UString& file, const std::exception_ptr& failure) = 0;
    virtual void loaded(const UString& file) = 0;

protected:
    ~ReloadOutcomes() = default;
};

} // namespace Halix
