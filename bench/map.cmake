# The map view: DrawMap of a 4000 x 4000 map with 1000 clusters and 14000 planets, on the
# QImage surface and on a surface that draws nothing (the core's own share).
if(TARGET krt_qtsurface)
  add_executable(map_bench map_bench.cpp)
  target_link_libraries(map_bench PRIVATE krt_qtsurface krt_generator benchmark::benchmark)
endif()
