# OpenCV's polygon fill and contour area are the familiar reference of the
# traced area; only the benchmark links them.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_measurements PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_measurements SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_measurements PRIVATE KVZ_HAVE_OPENCV=1)
endif()
