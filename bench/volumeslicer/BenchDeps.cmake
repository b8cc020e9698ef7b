# OpenCV's remap of one frame is the speed reference of the reslice. Only the
# benchmark links it; without it the reslice is still measured, just not compared.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_volumeslicer PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_volumeslicer SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_volumeslicer PRIVATE KVZ_BENCH_OPENCV=1)
endif()
