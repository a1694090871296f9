# The layout checker measures and looks fonts up with the real SDL2 fonts.
target_link_libraries(layout_check_tests PRIVATE vantrel_sdl)
