# The Report command: assembly alone, and with the report file written.
if(TARGET krt_reportfile)
  add_executable(report_bench report_bench.cpp)
  target_link_libraries(report_bench PRIVATE krt_reportfile krt_generator
                        benchmark::benchmark_main)
endif()
