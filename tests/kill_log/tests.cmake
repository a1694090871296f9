# The program that the kill test starts and kills.
add_executable(live_tag_logger ${CMAKE_CURRENT_LIST_DIR}/tools/live_tag_logger.cpp)
target_link_libraries(live_tag_logger PRIVATE vantrel_test_support)
add_dependencies(kill_log_tests live_tag_logger)
target_compile_definitions(kill_log_tests PRIVATE
  LIVE_TAG_LOGGER="$<TARGET_FILE:live_tag_logger>")
