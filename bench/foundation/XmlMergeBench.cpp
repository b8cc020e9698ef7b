// kvzXMLFile::merge of a difference file nested 150, 300 and 600 levels deep
// (distinct element names, each with an identifying attribute, one leaf at
// the bottom) into an empty file object. Reports milliseconds per merge
// (ms_per_merge); the time should grow about with the square of the depth
// (each level searches its parent's schema matches once; the leaf's own
// chain is built a few times), not its cube.
#include "foundation/kvzXMLFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string nested(int levels, const std::string& text, bool schema)
{
    std::string open;
    std::string close;
    for (int level = 0; level < levels; ++level) {
        std::string name = std::to_string(level);
        name.insert(name.begin(), 'l');
        open.append("<").append(name).append(" id='");
        if (!schema)
            open.append(std::to_string(level));
        open.append("'>");
        close.insert(0, "</" + name + ">");
    }
    return open.append("<v>").append(text).append("</v>").append(close);
}

std::wstring write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path.wstring();
}

void BM_MergeNestedDifference(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kvzmergebench" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    kvzXMLFile schema;
    schema.open(write(folder / "schema.xml", nested(levels, "", true)), false);
    const std::wstring diff = write(folder / "diff.xml", nested(levels, "x", false));
    double seconds = 0;
    for (auto _ : state) {
        kvzXMLFile target;
        const auto start = std::chrono::steady_clock::now();
        target.merge(schema, diff, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!target.getRootElement().getFirstChild().isValid()) {
            state.SkipWithError("nothing merged");
            break;
        }
    }
    state.counters["ms_per_merge"] = state.iterations() ? seconds * 1e3 / static_cast<double>(state.iterations()) : 0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MergeNestedDifference)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
