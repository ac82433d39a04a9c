#pragma once

#include <Halix/System/ExceptionInterface.h>

namespace Halix {

// A failed assertion: a precondition that did not hold or a branch that must not run. Raised only
// through assertionFailed (Exceptions.h). Unlike the other members it also carries the source text
// of the failed condition, and its constructor takes that expression last.
class __attribute__((visibility("default"))) AssertException : public ExceptionInterface {
public:
    AssertException(const std::string& component, const std::string& message, const std::string& function,
                    const std::string& fileName, long line, const std::string& resources,
                    const std::string& expression)
        : component(component), message(message), function(function), fileName(fileName), line(line),
          resources(resources), text(renderText(AssertException::getType(), component, function, fileName,
                                                line, expression, message, resources)),
          expression(expression)
    {
    }

    const char* what() const noexcept override { return text.c_str(); }
    const std::string& getType() const override
    {
        static const std::string type("AssertException");
        return type;
    }
    const std::string& getComponent() const override { return component; }
    const std::string& getMessage() const override { return message; }
    const std::string& getFunction() const override { return function; }
    const std::string& getFileName() const override { return fileName; }
    long getLine() const override { return line; }
    const std::string& getResources() const override { return resources; }
    const std::string& toString() const override { return text; }
    // Source text of the failed condition; empty for a branch that must not run.
    virtual const std::string& getExpression() const { return expression; }

private:
    std::string component;
    std::string message;
    std::string function;
    std::string fileName;
    long line;
    std::string resources;
    std::string text;
    std::string expression;
};

} // namespace Halix
