# The window backend: SDL2 window and input, OpenGL 3.3 core renderer (through
# libepoxy), SDL2 audio, Dear ImGui for the database console. Everything comes
# from the Debian archive; nothing here is vendored.
#
# Included by the root CMakeLists.txt when PH_BUILD_BACKEND is ON. Defines
# ph_backend (linked into paintedherd) and, with the tests, backend_tests and
# app_gl_tests (label "gl"): GL tests run on Mesa. Where no display is set, SDL's offscreen video
# driver gives an EGL context on Mesa's software renderer, so no X server is
# needed (with one, hidden windows on it serve).

find_package(SDL2 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PH_EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Debian's libimgui-dev: the core and its SDL2 and OpenGL3 backends in one
# static library (the GL3 backend loads libGL itself); it needs libstb.
pkg_check_modules(PH_IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(PH_STB REQUIRED IMPORTED_TARGET stb)

set(PH_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
    CACHE FILEPATH "TrueType font with the Latin and Chinese glyphs the game shows")
if(NOT EXISTS "${PH_FONT_FILE}")
  message(WARNING "Font ${PH_FONT_FILE} not found (Debian package fonts-wqy-microhei); "
                  "text will not be drawn")
endif()

# The backend knows the engine layer only; the executable drives it (src/app/WindowedRun.cpp).
ph_add_layer(ph_backend "backend/gl;backend/sdl;backend/audio;backend/text" PUBLIC ph_platform)
target_link_libraries(ph_backend
  PUBLIC SDL2::SDL2
  PRIVATE PkgConfig::PH_EPOXY PkgConfig::PH_IMGUI PkgConfig::PH_STB ${CMAKE_DL_LIBS})
target_compile_definitions(ph_backend PRIVATE PH_FONT_FILE="${PH_FONT_FILE}")

# Deferred to the end of the top-level directory: the tests need the test
# support libraries, GoogleTest and the paintedherd target, which come after this file.
function(ph_add_backend_tests)
  if(NOT PH_BUILD_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # The backend's own tests see the engine layer and the backend only.
  file(GLOB_RECURSE PH_BACKEND_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/backend/*.cpp)
  add_executable(backend_tests ${PH_BACKEND_TESTS})
  target_link_libraries(backend_tests PRIVATE ph_backend ph_engine_test_support GTest::gtest_main
                        PkgConfig::PH_EPOXY PkgConfig::PH_STB ph_warnings)
  target_compile_definitions(backend_tests PRIVATE
    PH_FONT_FILE="${PH_FONT_FILE}"
    PH_BACKEND_TEST_OUTPUT="${CMAKE_BINARY_DIR}/backend_test_output")
  gtest_discover_tests(backend_tests DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl TIMEOUT 300)

  # The renderer's checks again on an OpenGL ES 3.0 context (the browser's
  # WebGL 2): the shaders must compile as GLSL ES 3.00 and draw the same.
  add_executable(backend_gles_tests ${CMAKE_SOURCE_DIR}/tests/backend/gl/RendererGLTest.cpp
                 ${CMAKE_SOURCE_DIR}/tests/backend/gl/WorldLabelGLTest.cpp
                 ${CMAKE_SOURCE_DIR}/tests/backend/gl/FontAtlasGLTest.cpp)
  target_link_libraries(backend_gles_tests PRIVATE ph_backend ph_engine_test_support
                        GTest::gtest_main PkgConfig::PH_EPOXY PkgConfig::PH_STB ph_warnings)
  target_compile_definitions(backend_gles_tests PRIVATE PH_GL_TEST_ES=1
    PH_FONT_FILE="${PH_FONT_FILE}")
  gtest_discover_tests(backend_gles_tests TEST_PREFIX "gles." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl TIMEOUT 300)

  # Steady frames stepped and drawn: a program of its own, as it replaces the
  # global operator new with a counting one (tests/support/CountingAllocator.h).
  add_executable(frame_gl_tests ${CMAKE_SOURCE_DIR}/tests/frame/SteadyFrameGLTest.cpp
                 ${CMAKE_SOURCE_DIR}/tests/support/CountingAllocator.cpp)
  target_link_libraries(frame_gl_tests PRIVATE ph_test_support ph_backend GTest::gtest_main
                        PkgConfig::PH_EPOXY ph_warnings)
  target_compile_definitions(frame_gl_tests PRIVATE PH_FONT_FILE="${PH_FONT_FILE}")
  gtest_discover_tests(frame_gl_tests DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl TIMEOUT 300)

  # Whole-game checks that need a GL context (files named *GLTest.cpp under tests/app/).
  file(GLOB PH_APP_GL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/app/*GLTest.cpp)
  add_executable(app_gl_tests ${PH_APP_GL_TESTS})
  target_link_libraries(app_gl_tests PRIVATE ph_test_support ph_backend GTest::gtest_main
                        PkgConfig::PH_STB ph_warnings)
  target_compile_definitions(app_gl_tests PRIVATE
    PH_PAINTEDHERD_EXE="$<TARGET_FILE:paintedherd>"
    PH_BACKEND_TEST_OUTPUT="${CMAKE_BINARY_DIR}/backend_test_output")
  # The screenshot checks run the executable.
  add_dependencies(app_gl_tests paintedherd paintedherd_window)
  gtest_discover_tests(app_gl_tests DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gl TIMEOUT 300)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ph_add_backend_tests)
