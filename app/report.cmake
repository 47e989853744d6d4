# The saving of the report file: the game's ".rep" file beside the program.
add_library(krt_reportfile STATIC report_file.cpp)
target_link_libraries(krt_reportfile PUBLIC krt_report krt_files)
