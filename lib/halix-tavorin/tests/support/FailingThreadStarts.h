#pragma once

// Test helper: while a FailingThreadStarts is alive, every std::thread started in the process, on
// any thread, fails as when the system has no room for another one (std::system_error,
// EAGAIN). Threads the libraries start themselves (x264's, FFmpeg's, the GL driver's) start as
// usual. The stand-in for pthread_create lives in FailingThreadStarts.cpp, linked into every test
// program of this folder, and passes every other start on to the system's.

namespace HalixTest {

class FailingThreadStarts
{
public:
    FailingThreadStarts();
    ~FailingThreadStarts();
    FailingThreadStarts(const FailingThreadStarts&) = delete;
    FailingThreadStarts& operator=(const FailingThreadStarts&) = delete;
};

} // namespace HalixTest
