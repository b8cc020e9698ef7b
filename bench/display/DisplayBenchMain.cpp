// The display benchmarks share one program: a Qt application for the
// windows, then every benchmark with the ratios of ours to the references.

#include "BenchReporter.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char name[] = "bench_display";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    return kvzbench::runBenchmarks(argc, argv, "ours/",
                                   "Display passes against their references on one thread (same run); "
                                   "for the B display road the reference is the image chain alone:");
}
