#pragma once

#include <stdexcept>
#include <string>

namespace Halix {

// Root of the one exception family through which every failure of the system travels.
//
// The family is header code: every library compiles it into itself, and the classes keep default
// visibility so that an exception thrown in one shared library is caught by its class in another.
// Each concrete class derives directly from this interface, copies everything it is given and
// renders its text once, in its constructor, so that what() and toString() only hand out stored
// text. The std::runtime_error message is left empty; what() returns the rendered text instead.
class __attribute__((visibility("default"))) ExceptionInterface : public std::runtime_error {
public:
    ExceptionInterface() : std::runtime_error("") {}
    ~ExceptionInterface() override = default;

    const char* what() const noexcept override = 0;
    // The class name without namespace ("FileNotFoundException").
    virtual const std::string& getType() const = 0;
    // Log name of the reporting library or program part ("halix-base", "demo", ...).
    virtual const std::string& getComponent() const = 0;
    virtual const std::string& getMessage() const = 0;
    // Pretty-function signature of the raising function.
    virtual const std::string& getFunction() const = 0;
    virtual const std::string& getFileName() const = 0;
    virtual long getLine() const = 0;
    // A further detail: as a rule the file name, path or value concerned; may be empty.
    virtual const std::string& getResources() const = 0;
    virtual const std::string& toString() const = 0;

protected:
    // The text every member renders: one item per line, joined by single line feeds with none
    // after the last. The first four lines are always present; expression, message and resources
    // only when not empty. Values are copied byte for byte, embedded line feeds included.
    static std::string renderText(const std::string& type, const std::string& component,
                                  const std::string& function, const std::string& fileName, long line,
                                  const std::string& expression, const std::string& message,
                                  const std::string& resources)
    {
        std::string text;
        text.reserve(96 + type.size() + component.size() + function.size() + fileName.size() +
                     expression.size() + message.size() + resources.size());
        text += "  Type: ";
        text += type;
        text += "\n  Component: ";
        text += component;
        text += "\n  Origin: ";
        text += function;
        text += "\n          at \"";
        text += fileName;
        text += "\":";
        text += std::to_string(line);
        if (!expression.empty()) {
            text += "\n  Expression: ";
            text += expression;
        }
        if (!message.empty()) {
            text += "\n  Message: ";
            text += message;
        }
        if (!resources.empty()) {
            text += "\n  Resources: ";
            text += resources;
        }
        return text;
    }
};

} // namespace Halix

// The members every six-argument class of the family declares: the constructor (component,
// message, function, file name, line, resources), the nine operations and the fields in their
// fixed order. Each class still derives directly from ExceptionInterface; this only keeps the nine
// copies of the same members in one place.
#define HALIX_EXCEPTION_MEMBERS(Class)                                                                      \
public:                                                                                                     \
    Class(const std::string& component, const std::string& message, const std::string& function,            \
          const std::string& fileName, long line, const std::string& resources)                             \
        : component(component), message(message), function(function), fileName(fileName), line(line),      \
          resources(resources),                                                                             \
          text(renderText(Class::getType(), component, function, fileName, line, "", message, resources))  \
    {                                                                                                       \
    }                                                                                                       \
                                                                                                            \
    const char* what() const noexcept override { return text.c_str(); }                                    \
    const std::string& getType() const override                                                             \
    {                                                                                                       \
        static const std::string type(#Class);                                                              \
        return type;                                                                                        \
    }                                                                                                       \
    const std::string& getComponent() const override { return component; }                                  \
    const std::string& getMessage() const override { return message; }                                      \
    const std::string& getFunction() const override { return function; }                                    \
    const std::string& getFileName() const override { return fileName; }                                    \
    long getLine() const override { return line; }                                                          \
    const std::string& getResources() const override { return resources; }                                  \
    const std::string& toString() const override { return text; }                                           \
                                                                                                            \
private:                                                                                                    \
    std::string component;                                                                                  \
    std::string message;                                                                                    \
    std::string function;                                                                                   \
    std::string fileName;                                                                                   \
    long line;                                                                                              \
    std::string resources;                                                                                  \
    std::string text;
