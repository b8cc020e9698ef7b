// Solving an obstetric weight formula over the value stack, against muParser
// evaluating the same expression over four variables. The peer does less:
// it looks nothing up in the stack and averages nothing (its label says so);
// its variables change every evaluation, so muParser cannot fold the
// expression into a constant once.

#include "BenchReporter.h"

#include "Measurements/CCalculation.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"

#include <muParser.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t* const kTools[] = {L"BPD", L"HC", L"AC", L"FL"};

// Weight from the latest three results of each tool, in centimetres.
const wchar_t* const kFormula = L"10^(1.3596+0.0064*[HC.HC.AVG{cm||3}]+0.0424*[AC.AC.AVG{cm||3}]"
                                L"+0.174*[FL.FL.AVG{cm||3}]+0.00061*[BPD.BPD.AVG{cm||3}])";

// The stack's results, spread over the four tools.
class Stack {
public:
    explicit Stack(int results)
    {
        for (int i = 0; i < results; ++i) {
            const std::wstring tool = kTools[i % 4];
            const CMeasurementDescriptor descriptor(tool, tool, static_cast<eMmtType>(4), true);
            m_values.push_back(std::make_unique<CMeasurementValue>(
                tool, CValueVariant(CValue(50.0 + i % 7, CValue::UNIT_MM)), CToolItem(tool, true), descriptor, 0, 0));
            CMeasurementsApp::instance().m_valueStack.emplace_back(tool, m_values.back().get());
        }
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { CMeasurementsApp::instance().m_valueStack.clear(); }

private:
    std::vector<std::unique_ptr<CMeasurementValue>> m_values;
};

void BM_Solve(benchmark::State& state)
{
    const Stack stack(static_cast<int>(state.range(0)));
    const CCalculation calculation(L"EFW", L"EFW(Bench)", kFormula, CValue::UNIT_G);
    for (auto _ : state) {
        CValue result;
        std::wstring error;
        if (!calculation.solve(result, error)) {
            state.SkipWithError("solve failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["solves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Solve)->Name("ours/solve")->Arg(50)->Arg(200)->Arg(1000)->UseRealTime();

void BM_Constants(benchmark::State& state)
{
    mu::Parser parser;
    double hc = 5.3, ac = 5.3, fl = 5.3, bpd = 5.3;
    parser.DefineVar("HC", &hc);
    parser.DefineVar("AC", &ac);
    parser.DefineVar("FL", &fl);
    parser.DefineVar("BPD", &bpd);
    parser.SetExpr("10^(1.3596+0.0064*HC+0.0424*AC+0.174*FL+0.00061*BPD)");
    int step = 0;
    for (auto _ : state) {
        // A value the parser has not seen: nothing to fold or reuse.
        hc = 5.0 + 0.1 * (step++ % 7);
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.counters["solves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("different work: muParser over four variables, no value-stack look-up or averaging");
}
BENCHMARK(BM_Constants)->Name("reference/solve")->Arg(50)->Arg(200)->Arg(1000)->UseRealTime();

} // namespace
