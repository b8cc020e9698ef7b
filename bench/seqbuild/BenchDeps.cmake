# The focus table runs against a simulated driver; Eigen computes the exact
# delays it is compared with.
find_package(Eigen3 REQUIRED NO_MODULE)
target_link_libraries(bench_seqbuild PRIVATE simulators Eigen3::Eigen)
