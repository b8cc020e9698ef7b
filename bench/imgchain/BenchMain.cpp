// Entry point of bench_imgchain: frames/s of each stage of the image chain and,
// for each "ours/<what>" with a "reference/<what>" twin (OpenCV on one
// thread, or a raw FFTW plan), how our time compares with the reference's in the same run.

#include "BenchReporter.h"

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/", "Image chain against its reference (OpenCV or a raw FFTW plan, same run):");
}
