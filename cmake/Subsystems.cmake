# add_subsystem(name DIRS dir... LIBS lib...)
#
# Every .cpp under the given folders belongs to the subsystem's library,
# except files under a folder named "qt": those form a second library,
# <name>_qt, that links Qt Widgets. Domain code never includes Qt Widgets;
# the Qt implementations of its seams live in the qt folders.
function(add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(core_sources "")
  set(qt_sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    foreach(f IN LISTS found)
      if(f MATCHES "/main\\.cpp$")
        # a program's entry belongs to its executable target, not to a library
      elseif(f MATCHES "/qt/")
        list(APPEND qt_sources ${f})
      else()
        list(APPEND core_sources ${f})
      endif()
    endforeach()
  endforeach()

  list(FILTER core_sources INCLUDE REGEX "\\.cpp$|\\.h$")
  set(core_cpp ${core_sources})
  list(FILTER core_cpp INCLUDE REGEX "\\.cpp$")
  if(core_cpp)
    add_library(${name} STATIC ${core_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()

  set(qt_cpp ${qt_sources})
  list(FILTER qt_cpp INCLUDE REGEX "\\.cpp$")
  if(qt_cpp)
    add_library(${name}_qt STATIC ${qt_sources})
    set_target_properties(${name}_qt PROPERTIES AUTOMOC ON)
    target_link_libraries(${name}_qt PUBLIC ${name} Qt6::Widgets Qt6::Gui Qt6::PrintSupport)
  else()
    add_library(${name}_qt INTERFACE)
    target_link_libraries(${name}_qt INTERFACE ${name})
  endif()
endfunction()
