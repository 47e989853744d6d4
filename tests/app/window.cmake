# The main window offscreen, its controls, and the single-instance guard. Text layout loads
# fontconfig, whose start-up blocks LeakSanitizer reports; the suppression names that library.
set(krt_window_test_env "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
add_executable(window_tests window_test.cpp window_controls_test.cpp)
target_link_libraries(window_tests PRIVATE krt_window Qt6::Test GTest::gtest_main)
gtest_discover_tests(window_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${krt_window_test_env}")

# A test build of the program's own start (the same main.cpp): it prints the refusal messages
# to stdout instead of showing them, so a test can read them without a user.
add_executable(wkrt_start_probe ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_compile_definitions(wkrt_start_probe PRIVATE KRT_START_MESSAGES_TO_STDOUT)
target_link_libraries(wkrt_start_probe PRIVATE krt_window)

# The real-process cases start copies named "wKRT", which share one marker: they run one at a
# time (every test that starts the real program should take the same lock).
add_executable(instance_tests instance_test.cpp)
target_link_libraries(instance_tests PRIVATE krt_window GTest::gtest_main)
gtest_discover_tests(instance_tests DISCOVERY_TIMEOUT 60
                     PROPERTIES RESOURCE_LOCK wKRT_instance ENVIRONMENT "${krt_window_test_env}")
target_compile_definitions(instance_tests PRIVATE KRT_WKRT_PROGRAM="$<TARGET_FILE:wKRT>"
                                                  KRT_START_PROBE="$<TARGET_FILE:wkrt_start_probe>")
add_dependencies(instance_tests wKRT wkrt_start_probe)
