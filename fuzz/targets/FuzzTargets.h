#pragma once

// The entry functions of the fuzz targets, one per kind of input the system takes from demo authors
// and downloaded archives. Each takes one input and returns 0, libFuzzer's contract; it is compiled
// by clang into a libFuzzer program (FuzzerMain.cpp) and by the normal build into the replay test,
// which feeds it every stored input.
//
// An input the system refuses the documented way (an exception of the family other than an
// assertion) is a normal return. A fault is anything else: a memory or undefined-behaviour error
// under the sanitizers, an assertion, an exception from outside the family, or a broken invariant
// (FuzzFinding). Inputs are only read; what a target needs on disk goes to its private scratch
// folder.

#include <cstddef>
#include <cstdint>

namespace Halix::Fuzz {

using EntryFunction = int (*)(const uint8_t* data, size_t size);

// JSON text: read, written compact and indented, read back; every number written as the shortest text
// that reads back as it.
int fuzzJsonText(const uint8_t* data, size_t size);
// A demo file's text: every settings block and part constructed; a loaded file is written back,
// described, and its written form loads again.
int fuzzDemoFile(const uint8_t* data, size_t size);
// A beats file: loaded by the beat clock, then sampled across and beyond its length.
int fuzzBeatsFile(const uint8_t* data, size_t size);
// An image file of any format, decoded with and without alpha.
int fuzzImage(const uint8_t* data, size_t size);
// A model folder packed into one input: the model file (glTF, GLB or OBJ, told apart by content),
// then entries, each a line starting right after a line feed, which belongs to the marker:
//   "@@file <name>" and the file's bytes up to the next entry (a name ending in '/' makes a folder);
//   "@@link <name> <target>" a symbolic link to a name relative to the link (it may climb out of
//     the model's folder, not out of the scratch folder) or to /dev/zero, /dev/null or /etc/passwd;
//   "@@fifo <name>" a FIFO;
//   "@@deep <count> <segment> <name>" the file <segment>/<segment>/.../<name> (count segments, 4000
//     bytes of path at most) and its bytes.
// Names are relative to the model's folder; "../" before one puts it beside that folder, outside
// it. The files go to the scratch folder, the model is loaded from there and its scene baked.
int fuzzModel(const uint8_t* data, size_t size);
// A TrueType file turned into a small signed-distance atlas, and a text laid out with it.
int fuzzFont(const uint8_t* data, size_t size);
// An EgaJs script as the part runs it: compiled, called for three frames, ended; with a shorter time
// limit and a smaller heap budget than the program's.
int fuzzEgaJsScript(const uint8_t* data, size_t size);

} // namespace Halix::Fuzz
