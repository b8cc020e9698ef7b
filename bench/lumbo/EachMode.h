// A benchmark of one run registered for each mode the main job images by
// default, named "<prefix>/<mode>", its time the run's own.
#pragma once

#include "lumbo-image/session/Modes.h"

#include <benchmark/benchmark.h>

#include <string>

inline bool registerForEachMode(const char* prefix, void (*run)(benchmark::State&, const lumbo_image::ImagingMode*))
{
    for (const lumbo_image::ImagingMode& mode : lumbo_image::kModes) {
        if (!mode.byDefault)
            continue;
        benchmark::RegisterBenchmark((std::string(prefix) + "/" + mode.name).c_str(), run, &mode)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    return true;
}
