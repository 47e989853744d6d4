krt_add_test(surface_tests qimage_surface_test.cpp)
target_link_libraries(surface_tests PRIVATE krt_qtsurface Qt6::Gui)
