// Outside XML files of the shapes in OutsideXmlShapes.h, at scale 1 and 4,
// opened by the SDKs' queries (XmlQuery). One read each; reports
// milliseconds (ms), the peak memory above what the process held before
// (MB), and whether the file was read whole (read, 1) or refused (0). Each
// should be refused or read within 0.5 s and 150 MB.
#include "OutsideXmlShapes.h"

#include "seqbuild/XmlQuery.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_XmlQueryShape(benchmark::State& state, const outsidexml::Shape* shape, std::size_t scale)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kvzxmlqueryshape" + std::to_string(getpid()) + ".xml");
    outsidexml::writeFile(file.string(), shape->make(scale));
    state.counters["KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
    for (auto _ : state) {
        const outsidexml::Cost cost = outsidexml::measured([&] {
            XmlQuery query(QString::fromStdString(file.string()));
            return query.IsOpen();
        });
        outsidexml::record(state, cost);
    }
    std::filesystem::remove(file);
}

const bool g_registered = [] {
    for (const outsidexml::Shape& shape : outsidexml::kShapes)
        for (const std::size_t scale : {1, 4})
            benchmark::RegisterBenchmark((std::string(shape.name) + " x" + std::to_string(scale) + " / XmlQuery").c_str(),
                                         BM_XmlQueryShape, &shape, scale)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
