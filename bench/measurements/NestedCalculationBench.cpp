// Statistics of calculations nested 3, 10 and 20 levels deep, over a
// worksheet whose innermost calculation has a value in every one of its
// thousand columns: (a) each level the average of the one below,
// Ln = [Ln-1..AVG] + 1, asked for [Ln..AVG]; (b) each level naming the one
// below both ways, Ln = [Ln-1..AVG] + [Ln-1], asked for [Ln] + [Ln..MIN].
// One iteration is one whole evaluation, as a worksheet asks for it. Goal:
// 20 levels under a second in either shape.
//
// Then a whole file of such calculations, each solved as a worksheet lists
// it, in each of its six columns and in one update: beside every level Ln of
// the second shape a calculation of the column, Cn = [Cn-1] + [Ln..AVG] over
// C0 = [T.D], whose six measured values give it a value in six columns; the
// file holds one such chain of 10, 20 or 40 levels, or 4 or 16 chains of 20,
// and the stack may hold other results.
// Without the values kept over the update every calculation solved its whole
// chain again; without solving a calculation of no column once, every level
// solved a thousand columns. Goal: 20 levels under a second, the time
// growing with the levels and the chains alone.

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A Settings folder of the benchmark's own holding the chain's
// calculations, loaded into a registered collection.
class Chain {
public:
    explicit Chain(const std::string& body)
    {
        char pattern[] = "/tmp/nested_calc_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_folder = made ? made : "";
        platform::ProfileStore::setFolder(m_folder / "profile");
        fs::create_directories(m_folder / "Settings");
        kvzPath::setPath(kvzPath::Settings, (m_folder / "Settings").wstring());

        std::ofstream(m_folder / "Settings" / "calculations.xml") << "<calculations>" << body << "</calculations>";
        m_collection.m_calculations.Load();
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    ~Chain()
    {
        CMeasurementsApp::instance().m_valueStack.clear();
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }

    // A result of the tool's item in the stack, for the time of the chain.
    void measure(const std::wstring& tool, const std::wstring& item, double millimetres)
    {
        const CMeasurementDescriptor descriptor(tool, tool, static_cast<eMmtType>(4), true);
        m_values.push_back(std::make_unique<CMeasurementValue>(
            tool, CValueVariant(CValue(millimetres, CValue::UNIT_MM)), CToolItem(item, true), descriptor, 0, 0));
        CMeasurementsApp::instance().m_valueStack.emplace_back(tool, m_values.back().get());
    }
    const CMeasurementCollection& collection() const { return m_collection; }

private:
    fs::path m_folder;
    CMeasurementCollection m_collection;
    std::vector<std::unique_ptr<CMeasurementValue>> m_values;
};

// The texts are appended to one another: GCC 12 finds overlapping copies in
// a literal put before a string that are not there.
std::string calc(const std::string& id, const std::string& formula)
{
    return std::string("<calc id=\"").append(id).append("\" unit=\"mm\"><f>").append(formula).append("</f></calc>");
}

std::string named(const std::string& prefix, int level)
{
    return std::string(prefix).append(std::to_string(level));
}

// "[id]" or "[id..statistic]".
std::string tag(const std::string& id, const char* statistic = nullptr)
{
    std::string text = std::string("[").append(id);
    if (statistic)
        text.append("..").append(statistic);
    return text.append("]");
}

// L0 = 1, Ln = [Ln-1..AVG] + 1 or, with the current value, + [Ln-1]; the
// ids after a prefix of their own.
std::string levels(int count, bool withCurrent, const std::string& prefix = "")
{
    const std::string id = prefix + "L";
    std::string body = calc(named(id, 0), "1");
    for (int level = 1; level <= count; ++level) {
        const std::string below = named(id, level - 1);
        body += calc(named(id, level), tag(below, "AVG").append("+").append(withCurrent ? tag(below) : "1"));
    }
    return body;
}

void run(benchmark::State& state, bool withCurrent, const std::wstring& formula, double expected)
{
    const Chain chain(levels(static_cast<int>(state.range(0)), withCurrent));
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

// Every calculation of the file in each of its six columns, in one update,
// the file holding one or more chains; the values are checked against their
// sum, 2^n in every column for Ln and (c + 1) + 2^(n+1) - 2 in column c for Cn.
void BM_WholeFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int chains = static_cast<int>(state.range(1));
    const int others = static_cast<int>(state.range(2));
    std::string body;
    for (int chain = 0; chain < chains; ++chain) {
        const std::string prefix = named("K", chain);
        body += levels(count, true, prefix).append(calc(prefix + "C0", "[T.D]"));
        for (int level = 1; level <= count; ++level) {
            const std::string formula =
                tag(named(prefix + "C", level - 1)).append("+").append(tag(named(prefix + "L", level), "AVG"));
            body += calc(named(prefix + "C", level), formula);
        }
    }
    Chain chain(body);
    constexpr int kColumns = 6;
    for (int column = 0; column < kColumns; ++column)
        chain.measure(L"T", L"D", column + 1.0);
    // Results that no formula reads, which every evaluation still compares
    // with those the kept values were solved from.
    for (int other = 0; other < others; ++other)
        chain.measure(L"OTHER", L"D", other);
    double expected = 0.0;
    for (int level = 0; level <= count; ++level)
        expected += chains * kColumns *
                    (std::ldexp(1.0, level) + std::ldexp(1.0, level + 1) - 2.0 + (kColumns + 1) / 2.0);
    CParserMgr& parsers = CMeasurementsApp::instance().m_parserMgr;
    for (auto _ : state) {
        const KeptValuesScope update(parsers);
        double sum = 0.0;
        bool solvedAll = true;
        for (const auto& [id, calculation] : chain.collection().m_calculations.GetCalulations())
            for (int column = 0; column < kColumns; ++column) {
                CValue result;
                std::wstring error;
                solvedAll = calculation->solve(result, error, -1, column) && solvedAll;
                sum += result.getValue();
            }
        if (!solvedAll || std::abs(sum - expected) > 1e-9 * expected) {
            state.SkipWithError("a calculation of the file failed or gave a wrong value");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calculations"] = static_cast<double>(chain.collection().m_calculations.GetCalulations().size());
}
// Levels, chains and other results on the stack: 10, 20 and 40 levels of one
// chain; 4 and 16 chains of 20; one of 20 beside 300 other results.
BENCHMARK(BM_WholeFile)
    ->Name("ours/nested/whole-file")
    ->Args({10, 1, 0})
    ->Args({20, 1, 0})
    ->Args({40, 1, 0})
    ->Args({20, 4, 0})
    ->Args({20, 16, 0})
    ->Args({20, 1, 300})
    ->Unit(benchmark::kMillisecond);

} // namespace
