# OpenCV is the speed reference of the drawing pass. Only the benchmark links
# it; without it our blits are still measured, just not compared.
find_package(OpenCV QUIET COMPONENTS core)
if(OpenCV_FOUND)
  target_link_libraries(bench_display PRIVATE opencv_core)
  target_include_directories(bench_display SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_display PRIVATE KVZ_BENCH_OPENCV=1)
endif()
