// The change loop's hot paths in the variable store:
//  - SetValue of an int variable with 1, 10 and 100 listeners (each listener
//    looks its variable up in the change set, as equations and aliases do);
//  - one change that runs through a chain of 10 equations (v1 = v0 + 1, ...,
//    v10 = v9 + 1), the whole cascade in one change set; it must stay far
//    inside the console's 10 ms poll (target: under 50 us);
//  - FindVariable by id in a collection of 5000 variables;
//  - parsing a 12,000-character equation: nested 6000 brackets deep (refused
//    at the depth cap) and 145 deep with space padding (within the cap).
// Each prints the time per operation (ns/op).
#include "variables/COperation.h"
#include "variables/CVariableCollection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

class BenchCollection : public CVariableCollection {
public:
    using CVariableCollection::Add;
};

VarInfo intInfo(const std::string& id)
{
    VarInfo info;
    info.m_ID = id;
    info.m_type = VARTYPE_INTEGER;
    return info;
}

class MembershipListener : public CVariableListener {
public:
    explicit MembershipListener(const CVariableBase* watched) : m_watched(watched) {}
    void OnVariableChanged(VariableChangeSet& changed) override { hits += changed.count(m_watched); }
    std::size_t hits = 0;

private:
    const CVariableBase* m_watched;
};

// Measures the benchmark loop on the wall clock and reports it per
// operation in nanoseconds.
class PerOperation {
public:
    explicit PerOperation(benchmark::State& state) : m_state(state), m_start(std::chrono::steady_clock::now()) {}
    ~PerOperation()
    {
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - m_start;
        const auto iterations = static_cast<double>(m_state.iterations());
        m_state.counters["ns_per_op"] = iterations > 0 ? elapsed.count() / iterations : 0.0;
    }
    PerOperation(const PerOperation&) = delete;
    PerOperation& operator=(const PerOperation&) = delete;

private:
    benchmark::State& m_state;
    std::chrono::steady_clock::time_point m_start;
};

void BM_SetValueWithListeners(benchmark::State& state)
{
    CVariable<int> variable(intInfo("gain"), SOURCE_IMAGING);
    std::vector<std::unique_ptr<MembershipListener>> listeners;
    for (int i = 0; i < state.range(0); ++i) {
        listeners.push_back(std::make_unique<MembershipListener>(&variable));
        listeners.back()->ListenTo(&variable);
    }
    int value = 0;
    PerOperation timer(state);
    for (auto _ : state) {
        VariableChangeSet changed;
        variable.SetValue(++value, changed);
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_SetValueWithListeners)->Arg(1)->Arg(10)->Arg(100);

std::string chainId(int i)
{
    char id[16];
    std::snprintf(id, sizeof id, "v%d", i);
    return id;
}

void BM_EquationChainDepth10(benchmark::State& state)
{
    constexpr int kDepth = 10;
    BenchCollection store;
    for (int i = 0; i <= kDepth; ++i)
        store.Add(new CVariable<int>(intInfo(chainId(i)), SOURCE_IMAGING));
    for (int i = 1; i <= kDepth; ++i) {
        wchar_t expression[32];
        std::swprintf(expression, 32, L"eq:{v%d} + 1", i - 1);
        store.LoadVariableValue(chainId(i), expression, "", L"");
    }
    CVariable<int>* head = store.FindIntVariable("v0");
    const CVariable<int>* tail = store.FindIntVariable("v10");
    int value = 0;
    std::size_t cascade = 0;
    PerOperation timer(state);
    for (auto _ : state) {
        VariableChangeSet changed;
        head->SetValue(++value, changed);
        cascade = changed.size();
    }
    if (tail->GetValue() != value + kDepth || cascade != kDepth + 1)
        state.SkipWithError("the chain did not follow");
}
BENCHMARK(BM_EquationChainDepth10);

void BM_FindVariableIn5000(benchmark::State& state)
{
    constexpr int kCount = 5000;
    BenchCollection store;
    std::vector<std::string> ids;
    for (int i = 0; i < kCount; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "imaging.var%04d", (i * 7919) % kCount);
        ids.emplace_back(id);
        store.Add(new CVariable<int>(intInfo(id), SOURCE_IMAGING));
    }
    std::size_t next = 0;
    PerOperation timer(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.FindVariable(ids[next].c_str(), true));
        next = next + 1 == ids.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_FindVariableIn5000);

void BM_ParseEquationOf12000Characters(benchmark::State& state)
{
    std::string text;
    if (state.range(0) == 0) {
        text = std::string(6000, '(') + "1" + std::string(5999, ')');
    } else {
        text = "{a} * 2";
        const std::string pad(40, ' ');
        for (int level = 0; level < 145; ++level)
            text = "(" + pad + text + pad + ")";
    }
    PerOperation timer(state);
    for (auto _ : state) {
        COperation operation(text);
        benchmark::DoNotOptimize(operation.Evaluate(nullptr));
    }
}
BENCHMARK(BM_ParseEquationOf12000Characters)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
