# The pages run inside the launched app of the shell tests' environment.
target_sources(pages_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/support/app_fixture.cpp)
