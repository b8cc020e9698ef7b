// Replacing every occurrence of a report tag in a text of N of them, as the
// report screen fills a control's text: CString::Replace and
// strUtil::findandreplace, each with a longer and a shorter replacement.
// Reported in ms per text; the time should grow with the text and its
// matches, not their product (four times the matches within five times the
// time).
#include "foundation/strUtil.h"
#include "platform/CString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::wstring tagged(int count)
{
    std::wstring text;
    text.reserve(static_cast<std::size_t>(count) * 9);
    for (int i = 0; i < count; ++i)
        text += L"[HR] and ";
    return text;
}

void BM_CStringReplace(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const CString text(tagged(count));
    for (auto _ : state) {
        CString filled = text;
        if (filled.Replace(L"[HR]", state.range(1) != 0 ? L"72 BPM" : L"") != count) {
            state.SkipWithError("not every tag was replaced");
            break;
        }
        benchmark::DoNotOptimize(filled);
    }
}
BENCHMARK(BM_CStringReplace)
    ->Name("CString::Replace of N tags (longer 1, shorter 0)")
    ->ArgsProduct({{16000, 64000, 256000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_FindAndReplace(benchmark::State& state)
{
    const std::wstring text = tagged(static_cast<int>(state.range(0)));
    const std::wstring replacement = state.range(1) != 0 ? L"72 BPM" : L"";
    for (auto _ : state) {
        std::wstring filled = text;
        strUtil::findandreplace(filled, L"[HR]", replacement);
        if (filled.find(L"[HR]") != std::wstring::npos) {
            state.SkipWithError("not every tag was replaced");
            break;
        }
        benchmark::DoNotOptimize(filled);
    }
}
BENCHMARK(BM_FindAndReplace)
    ->Name("findandreplace of N tags (longer 1, shorter 0)")
    ->ArgsProduct({{16000, 64000, 256000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
