# The screen suite draws with the real SDL2 backend and fonts, headless.
target_link_libraries(screen_tests PRIVATE vantrel_sdl)
