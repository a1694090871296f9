# `vantrel --export` run as a script runs it, on stores made by store_fill,
# its files read back by parsers that share no code with the writers:
# Python's csv module and openpyxl.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET vantrel-desktop)
  set(export_cli_python ${Python3_EXECUTABLE})
  foreach(candidate IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import openpyxl"
      RESULT_VARIABLE no_openpyxl OUTPUT_QUIET ERROR_QUIET)
    if(no_openpyxl EQUAL 0)
      set(export_cli_python ${candidate})
      break()
    endif()
  endforeach()
  add_executable(store_fill ${CMAKE_CURRENT_LIST_DIR}/tools/store_fill.cpp)
  target_link_libraries(store_fill PRIVATE vantrel_test_support)
  add_test(NAME export_cli.CommandLineExport
    COMMAND ${export_cli_python} ${CMAKE_CURRENT_LIST_DIR}/check_export_cli.py
            $<TARGET_FILE:vantrel-desktop> $<TARGET_FILE:store_fill>)
endif()
