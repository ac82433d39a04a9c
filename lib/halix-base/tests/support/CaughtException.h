#pragma once

// Test helper: runs a callable that must throw E and returns the caught exception, so a test can
// check its fields. A callable that throws nothing, or something else, fails the test.

#include <gtest/gtest.h>

#include <stdexcept>

namespace HalixTest {

template <typename E, typename F>
E caughtException(F&& callable) {
    try {
        callable();
    } catch (const E& e) {
        return e;
    }
    ADD_FAILURE() << "expected exception was not thrown";
    throw std::logic_error("expected exception was not thrown");
}

} // namespace HalixTest
