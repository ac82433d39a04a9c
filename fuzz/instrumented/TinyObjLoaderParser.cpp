// The fuzz programs' own copy of tinyobjloader's parser, compiled with the coverage
// instrumentation: its definitions take the place of Debian's prebuilt library for libhalix-3d,
// so the fuzzer sees the parser's branches. The same header version, so the same code.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
