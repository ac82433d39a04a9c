#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A read or write that failed.
class __attribute__((visibility("default"))) IoErrorException : public ExceptionInterface {
public:
    IoErrorException(const std::string& component, const std::string& message, const std::string& function,
                     const std::string& fileName, long line, const std::string& resources)
        : component(component), message(message), function(function), fileName(fileName), line(line),
          resources(resources), text(renderText(IoErrorException::getType(), component, function, fileName,
                                                line, "", message, resources))
    {
    }

    const char* what() const noexcept override { return text.c_str(); }
    const std::string& getType() const override
    {
        static const std::string type("IoErrorException");
        return type;
    }
    const std::string& getComponent() const override { return component; }
    const std::string& getMessage() const override { return message; }
    const std::string& getFunction() const override { return function; }
    const std::string& getFileName() const override { return fileName; }
    long getLine() const override { return line; }
    const std::string& getResources() const override { return resources; }
    const std::string& toString() const override { return text; }

private:
    std::string component;
    std::string message;
    std::string function;
    std::string fileName;
    long line;
    std::string resources;
    std::string text;
};

} // namespace Halix
