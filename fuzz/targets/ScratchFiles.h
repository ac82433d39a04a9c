#pragma once

// Internal to the fuzz targets: the private folder of this process where targets whose loaders
// read files put their input. Made on first use under the system's temporary folder and removed
// when the process ends normally.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Halix::Fuzz::ScratchFiles {

// Removes everything inside the folder; returns its path with a trailing slash.
std::string clear();

// True for a name that stays inside the folder: segments of letters, digits, '.', '_' and '-',
// separated by single slashes, none of them "." or "..", at most 4000 bytes (so that every path in
// the folder stays within the system's limit).
bool isSafeName(const std::string& relativeName);

// Writes the bytes as the file `relativeName`, creating the folders before it, and returns its
// full path; an empty text when the name is not safe or clashes with what is there (a file where a
// folder is needed, or the reverse).
std::string write(const std::string& relativeName, const uint8_t* data, size_t size);

// Creates the folder `relativeName` and the folders before it; false as write fails.
bool makeFolder(const std::string& relativeName);

// Creates the symbolic link `relativeName` to `target`, taken as it is (the caller keeps it inside
// the folder or to a known system file), and the folders before it; false as write fails.
bool makeLink(const std::string& relativeName, const std::string& target);

// Creates the FIFO `relativeName` and the folders before it; false as write fails.
bool makeFifo(const std::string& relativeName);

} // namespace Halix::Fuzz::ScratchFiles
