// Entry point of bench_av: frames/s of the av layer's encoder against
// libswscale and libavcodec called directly with the same settings.

#include "BenchReporter.h"

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/", "Encoder against direct FFmpeg calls (same run):");
}
