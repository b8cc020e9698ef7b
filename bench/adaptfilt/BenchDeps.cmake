# OpenCV's bilateral filter is the familiar speed reference of the speckle
# filter; only the benchmark links it. Without it the filter is still measured.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_adaptfilt PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_adaptfilt SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_adaptfilt PRIVATE KVZ_HAVE_OPENCV=1)
endif()
