#pragma once

#include <Halix/System/Exceptions.h>
#include <Halix/System/LogBanner.h>
#include <Halix/Time/Datetime.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <ostream>

namespace Halix {

// The log of one library or program: decorated lines on standard output, each ending with the
// whole milliseconds since this logger's previous decorated line.
//
// Deliberately header code and NOT exported: every library is built with hidden visibility, so
// the function-local static in instance() exists once per library, and each counts its
// milliseconds on its own. Exporting this class would merge all of them into one. The
// "Logging started"/"Logging ended" banners are shared through LogBanner: the first logger of the
// process writes the first, the last one to end writes the second.
class Logger
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Creates the logger on the first call: writes "<date time> Logging started" when it is the
    // first logger of the process, and registers its end for process exit (or for the unloading of
    // the library that owns it).
    static Logger& instance()
    {
        static Logger logger;
        return logger;
    }

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The stream decorated lines go to. Undecorated text may be written here; it neither resets
    // the millisecond count nor is flushed. Fails the assertion once logging has ended.
    std::ostream& getOut() const
    {
        HALIX_ASSERT_MSG("halix-base", out != nullptr, "Internal variable 'out' was null.");
        return *out;
    }

    // Ends a decorated line: " [N ms]", a line feed, a flush.
    void endLine()
    {
        const TimePoint now = std::chrono::system_clock::now();
        getOut() << " [" << elapsedMilliseconds(lastTime, now) << " ms]" << '\n' << std::flush;
        lastTime = now;
    }

    // Ends a decorated line and adds the line naming where the entry was written.
    void endErrorEntry(const char* function, const char* file, long line)
    {
        endLine();
        getOut() << "  in " << function << " at \"" << file << "\":" << line << '\n' << std::flush;
    }

    // Whole milliseconds from one reading to the next, truncated toward zero; negative when the
    // wall clock was set back in between.
    static int32_t elapsedMilliseconds(TimePoint from, TimePoint to)
    {
        const int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
        return static_cast<int32_t>(nanoseconds / 1000000);
    }

private:
    // Trivially destructible on purpose: the end line runs from the exit handler registered here
    // and must still find the object.
    Logger()
        : lastTime(std::chrono::system_clock::now())
        , out(&std::cout)
    {
        if (LogBanner::open()) {
            std::cout << Datetime::getNow() << " Logging started" << '\n' << std::flush;
        }
        std::atexit(&Logger::end);
    }

    static void end()
    {
        Logger& logger = instance();
        logger.out->flush();
        logger.out = nullptr;
        if (LogBanner::close()) {
            std::cout << Datetime::getNow() << " Logging ended" << '\n' << std::flush;
        }
    }

    TimePoint lastTime;
    std::ostream* out;
};

} // namespace Halix

// LOG_INFO("demo", "Loaded " << count << " parts") writes one INFO line; the message is a chain of
// values for the stream.
#define LOG_INFO(component, message)                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        ::Halix::Logger& halixLogger = ::Halix::Logger::instance();                                                    \
        halixLogger.getOut() << "INFO" << " [" << (component) << "] " << message;                                      \
        halixLogger.endLine();                                                                                         \
    } while (false)

// As LOG_INFO, plus a second line with the calling function's signature, source path and line.
#define LOG_ERROR(component, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        ::Halix::Logger& halixLogger = ::Halix::Logger::instance();                                                    \
        halixLogger.getOut() << "ERROR" << " [" << (component) << "] " << message;                                     \
        halixLogger.endErrorEntry(__PRETTY_FUNCTION__, __FILE__, __LINE__);                                            \
    } while (false)
