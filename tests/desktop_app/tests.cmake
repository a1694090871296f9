# The desktop app's session and desktop-only code.
if(TARGET desktop_app_tests)
  target_link_libraries(desktop_app_tests PRIVATE vantrel_desktop_app)
endif()
