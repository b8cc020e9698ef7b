# OpenCV is the speed reference of the image chain's stages. Only the
# benchmark links it; without it our stages are still measured, just not compared.
# The spectral benchmark's sound goes into the simulated output.
target_link_libraries(bench_imgchain PRIVATE simulators)
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  target_link_libraries(bench_imgchain PRIVATE opencv_core opencv_imgproc)
  target_include_directories(bench_imgchain SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
  target_compile_definitions(bench_imgchain PRIVATE KVZ_BENCH_OPENCV=1)
endif()
