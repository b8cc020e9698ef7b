// Entry point of bench_commonui: frames/s of the cine frame composition,
// against copying one frame's bytes in the same run.

#include "BenchReporter.h"

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/", "Composed frames against one memcpy of a frame (same run):");
}
