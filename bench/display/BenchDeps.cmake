# OpenCV is the speed reference of the drawing pass and of the resize. Only
# the benchmark links it; without it ours are still measured, just not compared.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_display PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_display SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_display PRIVATE KVZ_BENCH_OPENCV=1)
endif()
