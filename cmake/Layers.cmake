# One library per layer, each with an include root of its own.
#
# Headers are included by their path below src/ ("platform/core/Engine.h",
# "colouring/GameManager.h"). A library's include root, under
# build/<preset>/include/<target>/, holds links to its own folders only, so it
# finds its own headers and those of the libraries it links (their roots are
# PUBLIC), and nothing else: an engine file that includes a game or backend
# header fails to compile.
#
#   ph_add_layer(<target> <folders> [PUBLIC <libs>...] [PRIVATE <libs>...]
#                [EXCLUDE <file names>...])
#
# PUBLIC libraries are seen by the library's users too (its headers include
# them); PRIVATE ones by its own sources only.
#
# <folders> is a list of paths below src/; a path ending in "*.h" names the
# headers of a folder without its subfolders (their sources are the .cpp files
# beside them).
function(ph_add_layer target folders)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "PUBLIC;PRIVATE;EXCLUDE")
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  set(sources "")
  foreach(folder IN LISTS folders)
    if(folder MATCHES "^(.*)/\\*\\.h$")
      set(dir "${CMAKE_MATCH_1}")
      file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.h")
      file(GLOB cpps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
      file(MAKE_DIRECTORY "${root}/${dir}")
      foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        file(CREATE_LINK "${header}" "${root}/${dir}/${name}" SYMBOLIC)
      endforeach()
    else()
      file(GLOB cpps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
      get_filename_component(parent "${root}/${folder}" DIRECTORY)
      # A build folder configured when the parent was itself a layer's folder
      # holds a link to it there; its subfolders' links go in a directory.
      if(IS_SYMLINK "${parent}")
        file(REMOVE "${parent}")
      endif()
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    list(APPEND sources ${cpps})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(NOT sources)
    set(sources "${CMAKE_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${sources}" "")
  endif()
  add_library(${target} STATIC ${sources})
  string(REPLACE "ph_" "ph::" alias "${target}")
  add_library(${alias} ALIAS ${target})
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} ph_warnings)
  # A library's sources compile together, a batch at a time (PH_UNITY_BUILD):
  # the heavy headers and their templates are then read and instantiated once
  # a batch instead of once a file. A file whose file-local names clash with
  # another's is marked SKIP_UNITY_BUILD_INCLUSION beside its library.
  ph_unity_build(${target})
endfunction()

function(ph_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${PH_UNITY_BUILD}
                        UNITY_BUILD_BATCH_SIZE 32)
endfunction()
