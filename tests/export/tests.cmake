# The exports read back by a parser that shares no code with the writer:
# Python's csv module.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_executable(export_csv_writer ${CMAKE_CURRENT_LIST_DIR}/tools/export_csv_writer.cpp)
  target_link_libraries(export_csv_writer PRIVATE vantrel_test_support)
  add_test(NAME export.PythonCsv.SixFieldsPerRow
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_export_csv.py
            $<TARGET_FILE:export_csv_writer>)
else()
  message(WARNING "python3 not found: the independent CSV parse of the exports is not run")
endif()

# The spreadsheet export read back by openpyxl (Debian's python3-openpyxl:
# the system's python, which need not be the first python3 on the path).
if(Python3_Interpreter_FOUND)
  set(openpyxl_python ${Python3_EXECUTABLE})
  foreach(candidate IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import openpyxl"
      RESULT_VARIABLE no_openpyxl OUTPUT_QUIET ERROR_QUIET)
    if(no_openpyxl EQUAL 0)
      set(openpyxl_python ${candidate})
      break()
    endif()
  endforeach()
  add_executable(export_xlsx_writer ${CMAKE_CURRENT_LIST_DIR}/tools/export_xlsx_writer.cpp)
  target_link_libraries(export_xlsx_writer PRIVATE vantrel_test_support)
  add_test(NAME export.Openpyxl.TypedCells
    COMMAND ${openpyxl_python} ${CMAKE_CURRENT_LIST_DIR}/check_export_xlsx.py
            $<TARGET_FILE:export_xlsx_writer>)
endif()
