# The settings file: the line-preserving INI editor and the three settings sequences.
add_library(krt_settings STATIC ini_file.cpp settings.cpp)
target_link_libraries(krt_settings PUBLIC krt_files Qt6::Core)
