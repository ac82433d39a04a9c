#pragma once

// Test support: what a piece of code logs, captured whole. INFO lines go to standard output and
// ERROR and WARNING lines to standard error, so both streams are captured; the text is standard
// output's followed by standard error's.

#include <gtest/gtest.h>

#include <string>

namespace HalixTest {

inline void captureLog()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
}

// Ends the capture that captureLog started.
inline std::string capturedLog()
{
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

} // namespace HalixTest
