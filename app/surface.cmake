# The QImage/QPainter drawing surface of the map view.
add_library(krt_qtsurface STATIC qimage_surface.cpp)
target_link_libraries(krt_qtsurface PUBLIC krt_mapview krt_files Qt6::Gui)
