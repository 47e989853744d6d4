# The planet generator: the Generate command over many race clusters, and one crowded cluster.
add_executable(generator_bench generator_bench.cpp)
target_link_libraries(generator_bench PRIVATE krt_generator benchmark::benchmark_main)
