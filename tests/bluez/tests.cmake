# The BlueZ radio against a real dbus-daemon: the mock BlueZ executable and
# python3-dbusmock's BlueZ template, each on a private bus the test starts.
if(TARGET bluez_tests)
  target_link_libraries(bluez_tests PRIVATE vantrel_desktop_app vantrel_bluez)
  add_dependencies(bluez_tests vantrel-bluez-mock)
  target_compile_definitions(bluez_tests PRIVATE
    VANTREL_BLUEZ_MOCK="$<TARGET_FILE:vantrel-bluez-mock>")
endif()
