# OpenCV is the speed reference of the candidate scoring and of the
# composition. Only the benchmark links it; without it ours are still measured.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_panoramic PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_panoramic SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_panoramic PRIVATE KVZ_BENCH_OPENCV=1)
endif()
