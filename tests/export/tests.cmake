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
