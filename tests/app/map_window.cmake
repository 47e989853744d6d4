# The map in the window offscreen: drawing, editing by mouse and menus, Generate, Report and
# the road of one game, through the real TForm1 with its boxes answered by the seam.
krt_add_test(map_window_tests map_window_test.cpp)
target_link_libraries(map_window_tests PRIVATE krt_window Qt6::Test)
target_compile_definitions(map_window_tests
                           PRIVATE KRT_GENERATOR_FIXTURES="${PROJECT_SOURCE_DIR}/tests/generator/fixtures")
