// Statistics of calculations nested 3, 10 and 20 levels deep, over a
// worksheet whose innermost calculation has a value in every one of its
// thousand columns: (a) each level the average of the one below,
// Ln = [Ln-1..AVG] + 1, asked for [Ln..AVG]; (b) each level naming the one
// below both ways, Ln = [Ln-1..AVG] + [Ln-1], asked for [Ln] + [Ln..MIN].
// One iteration is one whole evaluation, as a worksheet asks for it. Goal:
// 20 levels under a second in either shape.

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A Settings folder of the benchmark's own holding the chain's
// calculations, loaded into a registered collection.
class Chain {
public:
    Chain(int levels, bool withCurrent)
    {
        char pattern[] = "/tmp/nested_calc_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_folder = made ? made : "";
        platform::ProfileStore::setFolder(m_folder / "profile");
        fs::create_directories(m_folder / "Settings");
        kvzPath::setPath(kvzPath::Settings, (m_folder / "Settings").wstring());

        std::string body = R"(<calc id="L0" unit="mm"><f>1</f></calc>)";
        for (int level = 1; level <= levels; ++level) {
            // Appended, not a literal plus a temporary: GCC 12 warns of an overlapping copy
            // in the insertion that sum inlines, which cannot happen.
            std::string below = "L";
            below += std::to_string(level - 1);
            const std::string formula = "[" + below + "..AVG]+" + (withCurrent ? "[" + below + "]" : "1");
            body += "<calc id=\"L" + std::to_string(level) + "\" unit=\"mm\"><f>" + formula + "</f></calc>";
        }
        std::ofstream(m_folder / "Settings" / "calculations.xml") << "<calculations>" << body << "</calculations>";
        m_collection.m_calculations.Load();
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain()
    {
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }

private:
    fs::path m_folder;
    CMeasurementCollection m_collection;
};

void run(benchmark::State& state, bool withCurrent, const std::wstring& formula, double expected)
{
    const Chain chain(static_cast<int>(state.range(0)), withCurrent);
    const CCalculation asked(L"Q", L"Q", formula, CValue::UNIT_NONE);
    for (auto _ : state) {
        CValue result;
        std::wstring error;
        if (!asked.solve(result, error, -1, 0) || std::abs(result.getValue() - expected) > 1e-9 * expected) {
            state.SkipWithError("the chain's evaluation failed or gave a wrong value");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_AverageChain(benchmark::State& state)
{
    const std::wstring top = L"L" + std::to_wstring(state.range(0));
    run(state, false, L"[" + top + L"..AVG]", 1.0 + static_cast<double>(state.range(0)));
}
BENCHMARK(BM_AverageChain)->Name("ours/nested/average")->Arg(3)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CurrentBesideAverage(benchmark::State& state)
{
    // Every level doubles the one below: [Ln] + [Ln..MIN] is 2^(n+1).
    const std::wstring top = L"L" + std::to_wstring(state.range(0));
    run(state, true, L"[" + top + L"]+[" + top + L"..MIN]", std::ldexp(1.0, static_cast<int>(state.range(0)) + 1));
}
BENCHMARK(BM_CurrentBesideAverage)
    ->Name("ours/nested/current-beside-average")
    ->Arg(3)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

} // namespace
