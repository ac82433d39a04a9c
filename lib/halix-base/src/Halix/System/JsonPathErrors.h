#pragma once

// Internal to libhalix-base: the failure every JsonPath operation raises. A macro, so that the
// exception names the throwing operation's own signature, source path and line.

#include <Halix/System/Exceptions.h>
#include <Halix/System/UString.h>

#include <string>

#define HALIX_JSON_FORMAT_ERROR(message, resources)                                                          \
    ::Halix::IllegalFormatException("halix-base", std::string(::Halix::UString(message).c_str()),          \
                                    __PRETTY_FUNCTION__, __FILE__, __LINE__,                               \
                                    std::string(::Halix::UString(resources).c_str()))
