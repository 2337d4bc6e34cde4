# The browser build (preset "web", Emscripten's toolchain): the same engine,
# game and backend as the desktop, on WebGL 2 (OpenGL ES 3.0, GLSL ES 3.00).
# SDL2, SQLite and Dear ImGui are built for WebAssembly from the Debian
# archive's source packages by tools/web-deps.sh into build/web-deps/prefix;
# the header-only libraries (glm, nlohmann-json, tinygltf, stb) are the
# archive's, read from the host's /usr/include through links of their own, so
# that no other host header is seen.
#
# Included by the root CMakeLists.txt in place of its find_package calls when
# EMSCRIPTEN is set. Defines the same imported targets the desktop finds.

set(PH_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where tools/web-deps.sh put the WebAssembly libraries")
if(NOT EXISTS "${PH_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly SDL2 in ${PH_WEB_DEPS}: run bash tools/web-deps.sh "
                      "(tools/web.sh does)")
endif()

# Everything runs with threads (the asset reader, the simulated ad network).
# The engine and the database layer throw and catch: exceptions on (Emscripten
# leaves them off by default).
add_compile_options(-pthread -fexceptions)
# clang 14 finds the coroutine machinery in std::experimental (cmake/web/include/coroutine).
add_compile_options(-Wno-deprecated-experimental-coroutine)
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/include")
add_link_options(-pthread -fexceptions)

set(ph_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${ph_host_headers}")
foreach(header glm nlohmann tiny_gltf.h stb)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "/usr/include/${header} is missing (tools/install-deps.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${header}" "${ph_host_headers}/${header}" SYMBOLIC)
endforeach()

add_library(ph_web_headers INTERFACE)
target_include_directories(ph_web_headers SYSTEM INTERFACE "${ph_host_headers}")
add_library(glm::glm ALIAS ph_web_headers)
add_library(nlohmann_json::nlohmann_json ALIAS ph_web_headers)
add_library(TinyGLTF::TinyGLTF ALIAS ph_web_headers)
set(STB_INCLUDE_DIR "${ph_host_headers}/stb")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION "${PH_WEB_DEPS}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PH_WEB_DEPS}/include")

add_library(Threads::Threads INTERFACE IMPORTED)

# [SECTION] The backend on WebGL 2
# The font in the page's files: the archive's CJK font cut at build time to the
# characters the game's sources and data hold (web/package.py glyphs; the
# screens' texts, the database console's Chinese messages), by the archive's
# fonttools: some tens of kilobytes in place of megabytes.
set(PH_FONT_FILE "/fonts/paintedherd.ttf")
set(PH_FONT_SOURCE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH
    "The font the page's font is cut from")
find_program(PH_PYFTSUBSET pyftsubset REQUIRED)
find_program(PH_BROTLI brotli REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE ph_glyph_sources CONFIGURE_DEPENDS
     "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h"
     "${CMAKE_SOURCE_DIR}/assets/*.json")
set(PH_WEB_FONT "${CMAKE_BINARY_DIR}/font/paintedherd.ttf")
add_custom_command(
  OUTPUT "${PH_WEB_FONT}"
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/web/package.py" glyphs
          "${CMAKE_BINARY_DIR}/font/glyphs.txt" "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/assets"
  COMMAND "${PH_PYFTSUBSET}" "${PH_FONT_SOURCE}" --font-number=0
          "--text-file=${CMAKE_BINARY_DIR}/font/glyphs.txt" "--output-file=${PH_WEB_FONT}"
          "--layout-features=*"
  DEPENDS ${ph_glyph_sources} "${CMAKE_SOURCE_DIR}/web/package.py" "${PH_FONT_SOURCE}"
  COMMENT "The page's font: the glyphs the game shows"
  VERBATIM)
add_custom_target(ph_web_font DEPENDS "${PH_WEB_FONT}")

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES
  IMPORTED_LOCATION "${PH_WEB_DEPS}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PH_WEB_DEPS}/include")

add_library(ph_web_imgui STATIC IMPORTED)
set_target_properties(ph_web_imgui PROPERTIES
  IMPORTED_LOCATION "${PH_WEB_DEPS}/lib/libimgui.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PH_WEB_DEPS}/include/imgui")
# What Debian's libstb.so holds: the implementations of the stb headers the
# backend uses (the font rasteriser, the PNG writer).
add_library(ph_web_stb STATIC IMPORTED)
set_target_properties(ph_web_stb PROPERTIES
  IMPORTED_LOCATION "${PH_WEB_DEPS}/lib/libstb.a"
  INTERFACE_INCLUDE_DIRECTORIES "${ph_host_headers}/stb")

ph_add_layer(ph_backend "backend/gl;backend/sdl;backend/audio;backend/text" PUBLIC ph_platform)
target_link_libraries(ph_backend PUBLIC SDL2::SDL2 PRIVATE ph_web_imgui ph_web_stb)
# cmake/web/include: <coroutine> and <epoxy/gl.h> for this toolchain.
target_compile_definitions(ph_backend PRIVATE PH_GL_ES=1 PH_FONT_FILE="${PH_FONT_FILE}")

# [SECTION] The page: build/web/paintedherd.html with its script, WebAssembly,
# thread worker and the packaged files (the assets at /assets, the font at
# /fonts). Called by the root CMakeLists.txt in place of the desktop executable.
function(ph_add_web_page)
  # Linked into link/; web/package.py makes the page of it in page/.
  add_executable(paintedherd src/app/WebMain.cpp src/app/WindowedGame.cpp)
  set_target_properties(paintedherd PROPERTIES SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/link")
  target_link_libraries(paintedherd PRIVATE ph_app ph_backend ph_warnings)
  target_compile_definitions(paintedherd PRIVATE PH_GL_ES=1 PH_FONT_FILE="${PH_FONT_FILE}")
  add_dependencies(paintedherd ph_web_font)
  set(web "${CMAKE_SOURCE_DIR}/web")
  target_link_options(paintedherd PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=256MB -Wno-pthreads-mem-growth
    # Threads are web workers from a pool made before the program starts (one
    # cannot start while the page's thread waits for it): the asset reader's,
    # the simulated ad network's and the hierarchy builder's, with room over.
    -sPTHREAD_POOL_SIZE=6
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    # What SDL's scripts call: the audio context resumed at the first tap or
    # click (browsers refuse sound before), and callbacks into the program.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json"
    -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=_main,_ph_web_dump,_ph_web_next_gesture,_ph_web_scene_layout,_ph_web_drop_file,_ph_web_on_model_file_button"
    "-sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,ccall"
    "--pre-js=${web}/paintedherd.pre.js"
    # Up front: everything but the models, which the page fetches by screen
    # when one is first opened (web/package.py).
    "--preload-file=${PH_SOURCE_ASSETS}@/assets"
    "--exclude-file=${PH_SOURCE_ASSETS}/models"
    "--preload-file=${PH_WEB_FONT}@${PH_FONT_FILE}")
  set_property(TARGET paintedherd APPEND PROPERTY LINK_DEPENDS "${web}/paintedherd.pre.js"
               "${PH_WEB_FONT}")
  # The page itself is ours, not Emscripten's shell (whose minifier the archive
  # lacks): made again when the link or any of the page's sources changes.
  file(GLOB_RECURSE ph_models CONFIGURE_DEPENDS "${PH_SOURCE_ASSETS}/models/*"
       "${PH_SOURCE_ASSETS}/screens/*.json")
  file(GLOB ph_icons CONFIGURE_DEPENDS "${web}/icons/*.png")
  add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/page/build.json"
    COMMAND ${Python3_EXECUTABLE} "${web}/package.py" page "${CMAKE_BINARY_DIR}/link"
            "${PH_SOURCE_ASSETS}" "${web}" "${CMAKE_BINARY_DIR}/page"
    DEPENDS paintedherd "$<TARGET_FILE:paintedherd>" "${web}/paintedherd.html" "${web}/sw.js"
            "${web}/package.py" ${ph_models} ${ph_icons}
    COMMENT "The page: build/web/page"
    VERBATIM)
  add_custom_target(ph_web_page ALL DEPENDS "${CMAKE_BINARY_DIR}/page/build.json")
endfunction()
