# The fuzz configuration (HALIX_FUZZ=ON), included by the top CMakeLists.txt before any target:
# clang for everything, every library instrumented for libFuzzer's coverage and built with
# AddressSanitizer and UndefinedBehaviorSanitizer that stop at the first error. Only the fuzz
# programs are meant to be built here (target halix-fuzzers; scripts/fuzz does it).
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DHALIX_FUZZ=ON

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HALIX_FUZZ needs clang for C and C++ (CC=clang CXX=clang++): libFuzzer comes with it")
endif()
if(HALIX_SANITIZE)
  message(FATAL_ERROR "HALIX_FUZZ brings its own sanitizers: leave HALIX_SANITIZE off")
endif()
# The suites and benchmarks quote GCC's function names and are the normal builds' business.
set(HALIX_BUILD_TESTS OFF CACHE BOOL "Build the GoogleTest suites" FORCE)
set(HALIX_BUILD_BENCHMARKS OFF CACHE BOOL "Build the Google Benchmark programs" FORCE)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
