# cmake -DNM=nm -DLIBRARY=libvantrel.so -P check_exports.cmake
# Fails unless the library's dynamic symbol table defines exactly JNI_OnLoad.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL "JNI_OnLoad")
  list(LENGTH names count)
  message(FATAL_ERROR "${LIBRARY} exports ${count} symbols, not only JNI_OnLoad:\n${out}")
endif()
message(STATUS "${LIBRARY} exports JNI_OnLoad only")
