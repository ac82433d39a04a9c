# Helpers shared by every library of the tree.
#
# Sources are collected by folder so that adding a class is adding its two files.

# halix_add_library(<target> SHARED|OBJECT EXPORT_MACRO <macro> [DIR <folder>] [EXCLUDE <regex>])
# Builds <folder>/src/**/*.cpp into <target> with hidden visibility; <folder>/include is public.
# <macro> (e.g. HALIX_BASE_API) marks what the library exports; HALIX_BUILDING_<macro> is set
# while the library itself is compiled. Sources whose path matches <regex> are left out (another
# target of the folder builds them).
function(halix_add_library target kind)
  cmake_parse_arguments(ARG "" "EXPORT_MACRO;DIR;EXCLUDE" "" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/src/*.cpp" "${ARG_DIR}/src/*.c")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${ARG_DIR}/include/*.h" "${ARG_DIR}/src/*.h")
  if(NOT sources)
    # A library whose classes are not written yet still builds, so the link graph stays intact.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${target}-empty.cpp")
    file(WRITE "${empty}" "")
    set(sources "${empty}")
  endif()
  add_library(${target} ${kind} ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${ARG_DIR}/include" PRIVATE "${ARG_DIR}/src")
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(ARG_EXPORT_MACRO)
    target_compile_definitions(${target} PRIVATE HALIX_BUILDING_${ARG_EXPORT_MACRO})
  endif()
endfunction()

# halix_set_test_environment(<executable> <list>)
# Sets ENVIRONMENT on every test discovered from <executable>. gtest_discover_tests cannot take a
# list as one property value (its generated script splits it into several properties), so a file
# that CTest includes after the discovered tests sets it on their list.
function(halix_set_test_environment executable env)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${executable}_environment.cmake")
  file(WRITE "${file}"
    "if(DEFINED ${executable}_TESTS)\n"
    "  set_tests_properties(\${${executable}_TESTS} PROPERTIES ENVIRONMENT \"${env}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# The test programs of the build, one line each: program name, working folder and environment (a
# CMake list), separated by tabs. CTest runs each test of a program in a process of its own;
# scripts/test also runs every program whole, as one process, with what CTest gives its tests. The
# tests found in a program carry the label "gtest" ("gl" for the programs of GL tests), so that
# `ctest -LE '^(gtest|gl)$'` runs only the tests outside them.
set(HALIX_TEST_PROGRAMS_FILE "${CMAKE_BINARY_DIR}/test-programs.txt")

# halix_add_tests(<name> LIBS <targets...> [DIR <folder>] [SUPPORT_IS_LIBRARY])
# <folder>/*Test.cpp -> executable <name> (no display needed);
# <folder>/*GLTest.cpp -> executable <name>-gl, its tests labelled "gl" and run headless.
# <folder>/support/*.cpp are compiled into both, unless SUPPORT_IS_LIBRARY says they are built as a
# library of their own (then named in LIBS).
function(halix_add_tests name)
  if(NOT HALIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SUPPORT_IS_LIBRARY" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${ARG_DIR}/*Test.cpp")
  set(support "")
  if(NOT ARG_SUPPORT_IS_LIBRARY)
    file(GLOB_RECURSE support CONFIGURE_DEPENDS "${ARG_DIR}/support/*.cpp")
  endif()
  set(logic "")
  set(gl "")
  foreach(f IN LISTS all)
    if(f MATCHES "GLTest\\.cpp$")
      list(APPEND gl "${f}")
    else()
      list(APPEND logic "${f}")
    endif()
  endforeach()
  include(GoogleTest)
  set(env "HALIX_TEST_DATA=${ARG_DIR}/data;SDL_VIDEO_DRIVER=offscreen;SDL_AUDIO_DRIVER=dummy;HALIX_NO_MSGBOX=1")
  if(logic)
    add_executable(${name} ${logic} ${support})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${ARG_DIR}")
    target_compile_definitions(${name} PRIVATE HALIX_TEST_DATA_DIR="${ARG_DIR}/data")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS gtest)
    halix_set_test_environment(${name} "${env}")
    file(APPEND "${HALIX_TEST_PROGRAMS_FILE}" "${name}\t${CMAKE_CURRENT_BINARY_DIR}\t${env}\n")
  endif()
  if(gl)
    add_executable(${name}-gl ${gl} ${support})
    target_link_libraries(${name}-gl PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name}-gl PRIVATE "${ARG_DIR}")
    target_compile_definitions(${name}-gl PRIVATE HALIX_TEST_DATA_DIR="${ARG_DIR}/data")
    gtest_discover_tests(${name}-gl DISCOVERY_TIMEOUT 60 PROPERTIES LABELS gl)
    halix_set_test_environment(${name}-gl "${env}")
    file(APPEND "${HALIX_TEST_PROGRAMS_FILE}" "${name}-gl\t${CMAKE_CURRENT_BINARY_DIR}\t${env}\n")
  endif()
endfunction()

# halix_unity_tests(<test programs...>)
# Compiles each named test program as a unity build: batches of its sources in one object each, so
# that GoogleTest's and the standard library's inline code is compiled once per batch instead of
# once per file (about half the program's build time). Only for programs whose sources keep their
# file-local names apart: two sources of one batch that both define, say, an `entry` helper no
# longer compile. Programs that are not built are skipped.
function(halix_unity_tests)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # A fixture type in an anonymous namespace is right in a source file; in a batch it looks to
      # GCC like one in a header, which this warning is about.
      target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    endif()
  endforeach()
endfunction()

# halix_add_benchmarks(LIBS <targets...> [DIR <folder>])
# Every <folder>/*_bench.cpp becomes its own Google Benchmark program of the same name.
function(halix_add_benchmarks)
  if(NOT HALIX_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}/bench")
  endif()
  file(GLOB benches CONFIGURE_DEPENDS "${ARG_DIR}/*_bench.cpp")
  foreach(f IN LISTS benches)
    get_filename_component(bench "${f}" NAME_WE)
    add_executable(${bench} "${f}")
    target_link_libraries(${bench} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()
