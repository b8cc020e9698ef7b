# OpenCV is the speed reference of the image kernels. Only the benchmark
# links it; without it the kernels are still measured, just not compared.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_vectormath PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_vectormath SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_vectormath PRIVATE KVZ_BENCH_OPENCV=1)
endif()
