# The frame road runs a B sequencer over the sequencer tests' variable
# fixtures on the driver factory's default simulated board.
target_link_libraries(bench_lumbo PRIVATE kvz_driver simulators)
target_compile_definitions(bench_lumbo PRIVATE KVZ_BENCH_FIXTURES="${PROJECT_SOURCE_DIR}/tests/data")
