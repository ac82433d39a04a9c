// The fuzz programs' own copy of tinygltf's parser, compiled with the coverage instrumentation:
// its definitions take the place of Debian's prebuilt library for libhalix-3d, so the fuzzer sees
// the parser's branches. The same header version, so the same code; stb_image stays Debian's.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
