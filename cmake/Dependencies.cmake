# Outside dependencies of the tree.
#
# SDL3, the Dear ImGui sources and Duktape are prepared by scripts/setup-deps under .deps/ (SDL3
# installed in HALIX_DEPS_PREFIX, ImGui's sources in HALIX_IMGUI_DIR, Duktape in
# HALIX_DUKTAPE_DIR); everything else is a Debian package.

find_package(PkgConfig REQUIRED)

find_package(SDL3 CONFIG)
if(NOT SDL3_FOUND)
  message(FATAL_ERROR "SDL3 not found in ${HALIX_DEPS_PREFIX}: run scripts/setup-deps first")
endif()

# One GL function loader for the whole process (also used by ImGui's OpenGL 3 backend).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# Video recordings (libhalix-tavorin) and the tests that read them back: Debian 12's FFmpeg
# libraries (muxing, the codecs with libx264, RGB conversion, resampling).
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)

# Dear ImGui: core, demo window, OpenGL 3 renderer backend and the FreeType font loader. An object
# library that only libhalix-tavorin links directly, so its objects exist exactly once in the
# process; consumers further up get the include folders. IMGUI_API exports ImGui from
# libhalix-tavorin (its hidden visibility would otherwise hide it from the program), so every user
# shares one ImGui context. Font files are read by FreeType (Debian's libfreetype-dev) only:
# IMGUI_ENABLE_FREETYPE leaves ImGui's bundled stb_truetype out of the build.
set(HALIX_IMGUI_DIR "${CMAKE_SOURCE_DIR}/.deps/imgui" CACHE PATH "Dear ImGui sources unpacked by scripts/setup-deps")
if(NOT EXISTS "${HALIX_IMGUI_DIR}/imgui.h" OR NOT EXISTS "${HALIX_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp")
  message(FATAL_ERROR "Dear ImGui sources not found in ${HALIX_IMGUI_DIR}: run scripts/setup-deps first")
endif()
find_package(Freetype REQUIRED)
add_library(dear-imgui OBJECT
  "${HALIX_IMGUI_DIR}/imgui.cpp"
  "${HALIX_IMGUI_DIR}/imgui_demo.cpp"
  "${HALIX_IMGUI_DIR}/imgui_draw.cpp"
  "${HALIX_IMGUI_DIR}/imgui_tables.cpp"
  "${HALIX_IMGUI_DIR}/imgui_widgets.cpp"
  "${HALIX_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp"
  "${HALIX_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp")
target_include_directories(dear-imgui SYSTEM PUBLIC "${HALIX_IMGUI_DIR}" "${HALIX_IMGUI_DIR}/backends"
                                                    "${HALIX_IMGUI_DIR}/misc/freetype")
target_compile_definitions(dear-imgui PUBLIC "IMGUI_API=__attribute__((visibility(\"default\")))" IMGUI_ENABLE_FREETYPE)
# The backend's bundled loader is replaced by libepoxy: it declares the GL functions the backend calls.
target_compile_definitions(dear-imgui PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
set_property(SOURCE "${HALIX_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp"
  PROPERTY COMPILE_OPTIONS -include epoxy/gl.h)
target_link_libraries(dear-imgui PUBLIC PkgConfig::EPOXY Freetype::Freetype)
# Third-party code: our warning flags are not its concern.
target_compile_options(dear-imgui PRIVATE -w)
set_target_properties(dear-imgui PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# Duktape: a static library built here from the source scripts/setup-deps keeps (with the edits of
# DuktapeSource.cmake) against the duk_config.h it configured with the execution-timeout check
# (every user must see that one: the options change the engine's structures).
set(HALIX_DUKTAPE_DIR "${CMAKE_SOURCE_DIR}/.deps/duktape" CACHE PATH "Duktape prepared by scripts/setup-deps")
if(NOT EXISTS "${HALIX_DUKTAPE_DIR}/src/duktape.c" OR NOT EXISTS "${HALIX_DUKTAPE_DIR}/include/duk_config.h")
  message(FATAL_ERROR "Duktape not found in ${HALIX_DUKTAPE_DIR}: run scripts/setup-deps first")
endif()
include(DuktapeSource)
add_library(duktape STATIC "${HALIX_DUKTAPE_SOURCE}")
target_include_directories(duktape SYSTEM PUBLIC "${HALIX_DUKTAPE_DIR}/include")
# The engine's own warnings are not the project's. It offsets null pointers by zero as a matter of
# course (from its heap's creation on), which the sanitizer would report on every script.
target_compile_options(duktape PRIVATE -w -fno-sanitize=pointer-overflow)
set_target_properties(duktape PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(duktape PUBLIC m)
