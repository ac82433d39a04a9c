#include <Halix/System/ErrorHandlerConsole.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace Halix {

namespace {

struct NothingInFlight
{
};

} // namespace

void errorHandlerConsoleEnable()
{
    std::set_terminate([]() {
        // Whatever happens while reporting (the log may have ended already), the process ends here.
        try
        {
            const std::exception_ptr inFlight = std::current_exception();
            try
            {
                if (!inFlight)
                {
                    // std::terminate called directly: there is nothing to rethrow (rethrowing a null
                    // pointer is undefined); report it as an unknown exception.
                    throw NothingInFlight();
                }
                std::rethrow_exception(inFlight);
            }
            catch (const ExceptionInterface& e)
            {
                LOG_ERROR_AT_SOURCE("halix-base", "Catched exception \"" << e.getType() << "\"");
                Logger::instance().getErr() << e.toString() << std::endl;
            }
            catch (const std::runtime_error& e)
            {
                LOG_ERROR_AT_SOURCE("halix-base", "Catched exception \"std::runtime_error\"");
                Logger::instance().getErr() << "  Message: " << e.what() << std::endl;
            }
            catch (const std::exception& e)
            {
                LOG_ERROR_AT_SOURCE("halix-base", "Catched exception \"std::exception\"");
                Logger::instance().getErr() << "  Message: " << e.what() << std::endl;
            }
            catch (...)
            {
                LOG_ERROR_AT_SOURCE("halix-base", "Catched exception \"unknown exception\"");
                Logger::instance().getErr() << "  Message: check debugger for more information" << std::endl;
            }
        }
        catch (...)
        {
        }
        std::abort();
    });
}

} // namespace Halix
