# The About box with its JPEG picture (decoded with libjpeg), the command buttons' pictures and
# the program icon, all built in as Qt resources.
find_package(JPEG REQUIRED)

add_library(krt_about STATIC about_box.cpp icons.cpp jpeg_image.cpp resources/krt_resources.qrc)
set_target_properties(krt_about PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(krt_about PUBLIC krt_settings Qt6::Widgets Qt6::Svg PRIVATE JPEG::JPEG)
