# The window's long paths through the real TForm1 offscreen: redraw, Generate, Report and the
# start to the drawn map.
if(TARGET krt_window)
  add_executable(app_bench app_bench.cpp)
  target_link_libraries(app_bench PRIVATE krt_window benchmark::benchmark)
endif()
