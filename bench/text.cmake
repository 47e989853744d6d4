# The field toolkit and the planet record: FixedText, TextToReal and ParsePlanetLine on the
# lines the program writes.
add_executable(text_bench text_bench.cpp)
target_link_libraries(text_bench PRIVATE krt_records benchmark::benchmark_main)
