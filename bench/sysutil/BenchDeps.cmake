# The coded streams that the decoder's tests build (tests/sysutil) are
# measured here too.
target_include_directories(bench_sysutil PRIVATE ${PROJECT_SOURCE_DIR}/tests)
