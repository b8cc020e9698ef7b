// Solving an obstetric weight formula over the value stack, against muParser
// evaluating the same expression with the four values as constants.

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
BENCHMARK(BM_Solve)->Name("ours/solve")->Arg(50)->Arg(200)->Arg(1000);

void BM_Constants(benchmark::State& state)
{
    mu::Parser parser;
    parser.DefineConst("HC", 5.3);
    parser.DefineConst("AC", 5.3);
    parser.DefineConst("FL", 5.3);
    parser.DefineConst("BPD", 5.3);
    parser.SetExpr("10^(1.3596+0.0064*HC+0.0424*AC+0.174*FL+0.00061*BPD)");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Eval());
    state.counters["solves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Constants)->Name("reference/solve")->Arg(50)->Arg(200)->Arg(1000);

} // namespace
