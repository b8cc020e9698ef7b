# The frame road runs a B sequencer over the sequencer tests' variable
# fixtures on the driver factory's default simulated board.
target_link_libraries(bench_lumbo PRIVATE kvz_driver simulators)
target_compile_definitions(bench_lumbo PRIVATE KVZ_BENCH_FIXTURES="${PROJECT_SOURCE_DIR}/tests/data")
# The whole loop starts the SDK as lumbo-image does, with its own start-up
# and mode sessions, on the shipped configuration.
target_link_libraries(bench_lumbo PRIVATE lumbo_image)
target_include_directories(bench_lumbo PRIVATE ${PROJECT_SOURCE_DIR}/apps/lumbo-image)
target_compile_definitions(bench_lumbo PRIVATE LUMBO_DEFAULTS_FOLDER="${PROJECT_SOURCE_DIR}/src/lumbo/defaults")
