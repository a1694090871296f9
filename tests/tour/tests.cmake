# The screenshot tour (vantrel --screenshots DIR) runs headless, and a
# checker that shares no code with it reads its PNGs back: every expected
# step is there, has the window's size, is not one flat colour, and differs
# from the step before where that step changes the screen. Two runs: a 16:9
# phone in English, a 20:9 phone in Simplified Chinese.
if(NOT TARGET vantrel-desktop)
  return()
endif()

add_executable(tour_check ${CMAKE_CURRENT_LIST_DIR}/tour_check.cpp)
# SDL2_image reads the PNGs; nothing of the tour itself is linked.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TOUR_CHECK_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
target_link_libraries(tour_check PRIVATE PkgConfig::TOUR_CHECK_SDL)

foreach(run IN ITEMS "English16x9;2;720;1280" "Chinese20x9;1;720;1600")
  list(GET run 0 name)
  list(GET run 1 language)
  list(GET run 2 width)
  list(GET run 3 height)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/tour-${name})
  add_test(NAME tour.Run.${name}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen XDG_DOWNLOAD_DIR=${dir}/downloads
            $<TARGET_FILE:vantrel-desktop> --screenshots ${dir} --lang ${language}
            --size ${width}x${height})
  set_tests_properties(tour.Run.${name} PROPERTIES
    FIXTURES_SETUP tour_${name}
    # SDL's and fontconfig's own allocations live until exit.
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 300)
  add_test(NAME tour.Check.${name}
    COMMAND tour_check ${dir} ${width} ${height})
  set_tests_properties(tour.Check.${name} PROPERTIES FIXTURES_REQUIRED tour_${name})
endforeach()
