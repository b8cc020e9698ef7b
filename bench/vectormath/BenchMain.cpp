// Entry point of bench_vectormath: each "simd/<what>" kernel against its
// "reference/<what>" twin, the straightforward computation of the same run.

#include "BenchReporter.h"

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "simd/",
                                   "SIMD kernels against the straightforward reference (same run):");
}
