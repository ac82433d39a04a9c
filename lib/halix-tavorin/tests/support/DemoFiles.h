#pragma once

// Test helpers for whole demo files: the name under which the loader (which reads relative to
// the program's base path) finds a fixture, a temporary folder removed with everything in it,
// reading a file's bytes, and capturing what is written to standard output through std::cout.

#include <Halix/System/File.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace HalixTest {

// An absolute name as a name relative to File::getBasePath().
inline std::string relativeToBasePath(const std::string& absolute)
{
    const std::string base = Halix::File::getBasePath().c_str();
    std::string up;
    for (size_t i = 1; i < base.size(); ++i) {
        if (base[i] == '/') {
            up += "../";
        }
    }
    return up + absolute.substr(1);
}

// A fixture under tests/data/demofiles, named for the loader.
inline std::string demoFile(const std::string& name)
{
    return relativeToBasePath(std::string(HALIX_TEST_DATA_DIR) + "/demofiles/" + name);
}

// The name the loader gives the parsed file, which its exceptions carry as resources.
inline std::string loadedName(const std::string& name)
{
    return std::string(Halix::File::getBasePath().c_str()) + demoFile(name);
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-demofile-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        folder = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    const std::string& getFolder() const { return folder; }

private:
    std::string folder;
};

inline std::string readBytes(const std::string& fileName)
{
    std::ifstream stream(fileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

inline void writeBytes(const std::string& fileName, const std::string& bytes)
{
    std::ofstream stream(fileName, std::ios::binary);
    stream << bytes;
}

// Everything written through std::cout and std::cerr (the log's INFO lines and its ERROR and
// WARNING lines, the command line's errors) while it lives, in the order written.
class CoutCapture {
public:
    CoutCapture()
        : previous(std::cout.rdbuf(captured.rdbuf()))
        , previousErr(std::cerr.rdbuf(captured.rdbuf()))
    {}
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    ~CoutCapture()
    {
        std::cerr.rdbuf(previousErr);
        std::cout.rdbuf(previous);
    }

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
    std::streambuf* previousErr;
};

// Everything written through one stream (std::cout or std::cerr) while it lives.
class StreamCapture
{
public:
    explicit StreamCapture(std::ostream& stream)
        : stream(stream)
        , previous(stream.rdbuf(captured.rdbuf()))
    {}
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    ~StreamCapture() { stream.rdbuf(previous); }

    std::string text() const { return captured.str(); }

private:
    std::ostream& stream;
    std::ostringstream captured;
    std::streambuf* previous;
};

} // namespace HalixTest
