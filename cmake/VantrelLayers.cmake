# vantrel_layer(<name> DIRS <dir>... [LIBS <lib>...])
#
# Builds a static library from every .cpp below the given source folders.
# When the JNI library is enabled, a twin "<name>_plain" is also declared
# (built only when something needs it) without sanitizers, for loading
# into a JVM.
function(vantrel_layer name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PLAIN_LIBS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE vantrel_options ${ARG_LIBS})
    if(VANTREL_JNI)
      add_library(${name}_plain INTERFACE)
      target_include_directories(${name}_plain INTERFACE ${PROJECT_SOURCE_DIR}/src)
      target_link_libraries(${name}_plain INTERFACE ${ARG_PLAIN_LIBS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vantrel_options ${ARG_LIBS})
  if(VANTREL_JNI)
    add_library(${name}_plain STATIC EXCLUDE_FROM_ALL ${sources})
    # Only the phone library links the twins, and it shows nothing of them.
    set_target_properties(${name}_plain PROPERTIES
      VANTREL_NO_SANITIZE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    # So the library's linker can drop what the app never calls.
    target_compile_options(${name}_plain PRIVATE -ffunction-sections -fdata-sections)
    target_include_directories(${name}_plain PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_plain PUBLIC vantrel_options ${ARG_PLAIN_LIBS})
  endif()
endfunction()
