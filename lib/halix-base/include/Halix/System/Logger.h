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

// The log of one library or program: decorated lines, each ending with the whole milliseconds
// since this logger's previous decorated line. INFO lines go to standard output; ERROR and WARNING
// lines go to standard error, where people and scripts look for what went wrong (standard output
// is flushed first, so that a shared terminal shows the lines in order).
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
    // the millisecond count nor is flushed. While LogBanner hides INFO lines, text written here is
    // dropped. Fails the assertion once logging has ended.
    std::ostream& getOut() const
    {
        HALIX_ASSERT_MSG("halix-base", out != nullptr, "Internal variable 'out' was null.");
        if (!LogBanner::isInfoShown()) {
            return hidden();
        }
        return *out;
    }

    // The stream ERROR and WARNING lines go to, after standard output is flushed. Fails the
    // assertion once logging has ended.
    std::ostream& getErr() const
    {
        HALIX_ASSERT_MSG("halix-base", out != nullptr, "Internal variable 'out' was null.");
        out->flush();
        return *err;
    }

    // Ends a decorated line on standard output: " [N ms]", a line feed, a flush.
    void endLine() { endLine(getOut()); }

    // Ends a decorated line on `stream`.
    void endLine(std::ostream& stream)
    {
        const TimePoint now = std::chrono::system_clock::now();
        stream << " [" << elapsedMilliseconds(lastTime, now) << " ms]" << '\n' << std::flush;
        lastTime = now;
    }

    // Ends a decorated line on standard error and adds the line naming where the entry was written.
    void endErrorEntry(const char* function, const char* file, long line)
    {
        std::ostream& stream = getErr();
        endLine(stream);
        stream << "  in " << function << " at \"" << file << "\":" << line << '\n' << std::flush;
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
        , err(&std::cerr)
    {
        if (LogBanner::open() && LogBanner::isInfoShown()) {
            std::cout << Datetime::getNow() << " Logging started" << '\n' << std::flush;
        }
        std::atexit(&Logger::end);
    }

    static void end()
    {
        Logger& logger = instance();
        logger.out->flush();
        logger.out = nullptr;
        if (LogBanner::close() && LogBanner::isInfoShown()) {
            std::cout << Datetime::getNow() << " Logging ended" << '\n' << std::flush;
        }
    }

    // A stream without a buffer: whatever is written to it goes nowhere.
    static std::ostream& hidden()
    {
        static std::ostream nowhere(nullptr);
        return nowhere;
    }

    TimePoint lastTime;
    std::ostream* out;
    std::ostream* err;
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

// One ERROR line on standard error: something the program was asked to use failed (a file of the
// demo, a device, a font) and it goes on without it. A user's mistake is told in that one line.
#define LOG_ERROR(component, message)                                                                                  \
    do {                                                                                                               \
        ::Halix::Logger& halixLogger = ::Halix::Logger::instance();                                                    \
        std::ostream& halixLogStream = halixLogger.getErr();                                                           \
        ::Halix::LogBanner::countError();                                                                              \
        halixLogStream << "ERROR"                                                                                      \
                       << " [" << (component) << "] " << message;                                                      \
        halixLogger.endLine(halixLogStream);                                                                           \
    } while (false)

// As LOG_ERROR, plus a second line with the calling function's signature, source path and line: for
// crash reports and faults of the program itself, where that is what its developer needs.
#define LOG_ERROR_AT_SOURCE(component, message)                                                                        \
    do {                                                                                                               \
        ::Halix::Logger& halixLogger = ::Halix::Logger::instance();                                                    \
        ::Halix::LogBanner::countError();                                                                              \
        halixLogger.getErr() << "ERROR"                                                                                \
                             << " [" << (component) << "] " << message;                                                \
        halixLogger.endErrorEntry(__PRETTY_FUNCTION__, __FILE__, __LINE__);                                            \
    } while (false)

// One WARNING line on standard error: something in the user's files or settings was not used as
// written and the program goes on with what it says.
#define LOG_WARNING(component, message)                                                                                \
    do {                                                                                                               \
        ::Halix::Logger& halixLogger = ::Halix::Logger::instance();                                                    \
        std::ostream& halixLogStream = halixLogger.getErr();                                                           \
        ::Halix::LogBanner::countWarning();                                                                            \
        halixLogStream << "WARNING"                                                                                    \
                       << " [" << (component) << "] " << message;                                                      \
        halixLogger.endLine(halixLogStream);                                                                           \
    } while (false)
