krt_add_test(about_tests about_box_test.cpp)
target_link_libraries(about_tests PRIVATE krt_about Qt6::Test)
