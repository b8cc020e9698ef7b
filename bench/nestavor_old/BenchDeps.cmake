# The benchmark streams from the test host of the client's tests, over
# loopback, and maps the host's shared memory as those tests do.
target_sources(bench_nestavor_old PRIVATE ${PROJECT_SOURCE_DIR}/tests/nestavor_old/TestHost.cpp)
target_include_directories(bench_nestavor_old PRIVATE ${PROJECT_SOURCE_DIR}/tests/nestavor_old ${PROJECT_SOURCE_DIR}/tests)
