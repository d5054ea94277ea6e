# Each folder of src/ is one layer and one library, built in this order:
#
#   data        plain C++ core: log reader, numbers, data set        (no Qt)
#   components  widgets: chart, grid, dialogs, files in one step     data
#   output      print, workbook, picture, help                       components, data
#   graph       what both graph windows share: option panel, chart
#               set-up, settings files                               output, components, data
#   range       range window and "Select Range"                      graph and below
#   app         main window, folder dialog, the program              everything
#
# A layer sees the headers of its own folder and of the layers it links,
# nothing more: each library has an include root of its own,
# <build>/layers/<name>, that holds a single link, <name> -> src/<name>, and
# passes it on to whatever links the library. An include of a layer that is
# not linked therefore fails to compile. The check below fails the build on
# the ways around that: a path with "..", a layer named that the folder may
# not use, a Qt header in the plain core, QCustomPlot outside components.

set(QX770_LAYER_CHECK ${CMAKE_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)

# qx770_layer_check(<target> <folder> ALLOWED <layers...> [NO_QT])
# Runs the include check over every source of folder before target builds.
function(qx770_layer_check target folder)
  cmake_parse_arguments(C "NO_QT" "" "ALLOWED" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  string(MAKE_C_IDENTIFIER ${folder} id)
  set(stamp ${CMAKE_BINARY_DIR}/layers/checked_${id}.stamp)
  set(no_qt OFF)
  if(C_NO_QT)
    set(no_qt ON)
  endif()
  string(REPLACE ";" "," allowed "${C_ALLOWED}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed} -DNO_QT=${no_qt}
            -DSTAMP=${stamp} -P ${QX770_LAYER_CHECK}
    DEPENDS ${sources} ${QX770_LAYER_CHECK}
    COMMENT "Checking the includes of ${folder}" VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# qx770_layer(<name> SOURCES <files...> USES <libraries...> [LINKS <other libraries...>] [NO_QT])
# The library qx770_<name> of src/<name>: its include root, its check, and
# its link dependencies (USES: lower layers; LINKS: anything else, private).
function(qx770_layer name)
  cmake_parse_arguments(L "NO_QT" "" "SOURCES;USES;LINKS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC)
  add_library(qx770_${name} STATIC ${L_SOURCES})
  target_include_directories(qx770_${name} PUBLIC ${root})
  target_link_libraries(qx770_${name} PUBLIC ${L_USES} PRIVATE ${L_LINKS})
  set(allowed ${name})
  foreach(lib ${L_USES})
    if(lib MATCHES "^qx770_(.*)$")
      list(APPEND allowed ${CMAKE_MATCH_1})
      get_target_property(below ${lib} QX770_LAYERS)
      list(APPEND allowed ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(qx770_${name} PROPERTIES QX770_LAYERS "${allowed}")
  set(no_qt)
  if(L_NO_QT)
    set(no_qt NO_QT)
  endif()
  qx770_layer_check(qx770_${name} ${CMAKE_SOURCE_DIR}/src/${name} ALLOWED ${allowed} ${no_qt})
endfunction()
