# Placeholder until the main window exists: the program target the README starts.
add_executable(wKRT main.cpp)
target_link_libraries(wKRT PRIVATE krt_files Qt6::Widgets)
