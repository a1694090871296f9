# The desktop app with its window host (offscreen): the real frame loop.
if(TARGET desktop_window_tests)
  target_link_libraries(desktop_window_tests PRIVATE vantrel_desktop_window)
endif()
