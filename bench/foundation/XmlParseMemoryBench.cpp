// What holding libxml2 to a parse's memory budget costs. Loads: a file of
// 10 MB of <a v="value N"/> loaded through CEntity::Load ten times in one
// process; the tenth load should take no more than about the first
// (tenth_over_first within 1.5), whatever addresses the allocator gives.
// Parses: the same file, and one of 10 MB and 40 MB of <a/>, parsed by
// libxml2 with and without the budget's scope, alone and beside a thread
// that allocates and frees throughout; the best of four of each.
// Reports milliseconds of each (ms_plain, ms_budget) and their ratio
// (budget_over_plain), which should stay within 1.2.
#include "OutsideXmlShapes.h"

#include "foundation/CEntity.h"
#include "foundation/XmlParseMemory.h"

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Elements of the shape given, numbered where it holds N, up to megabytes.
std::string elements(const std::string& shape, std::size_t megabytes)
{
    const std::size_t number = shape.find('N');
    std::string out = "<r>";
    for (std::size_t i = 0; out.size() < megabytes * kMegabyte; ++i)
        out += number == std::string::npos ? shape
                                           : shape.substr(0, number) + std::to_string(i) + shape.substr(number + 1);
    return out + "</r>";
}

const std::string kValued = "<a v=\"value N\"/>";

void BM_RepeatedLoads(benchmark::State& state)
{
    const std::filesystem::path folder = outsidexml::scratchFolder("kvzparsememory");
    const std::filesystem::path file = folder / "valued.xml";
    outsidexml::writeFile(file.string(), elements(kValued, 10));
    for (auto _ : state) {
        std::vector<double> seconds;
        for (int load = 0; load < 10; ++load) {
            const outsidexml::Cost cost = outsidexml::measured([&] {
                CEntity entity;
                return entity.Load(file.wstring().c_str(), 0) == 1;
            });
            if (!cost.read) {
                state.SkipWithError("the file was not loaded");
                break;
            }
            seconds.push_back(cost.seconds);
        }
        if (seconds.size() < 10)
            break;
        state.SetIterationTime(seconds.back());
        state.counters["first_ms"] = seconds.front() * 1e3;
        state.counters["tenth_ms"] = seconds.back() * 1e3;
        state.counters["slowest_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
        state.counters["tenth_over_first"] = seconds.back() / seconds.front();
    }
    std::filesystem::remove_all(folder);
}

// Allocates and frees blocks of assorted sizes, a few thousand held at a
// time, until stopped.
class BusyAllocator {
public:
    BusyAllocator()
        : m_thread([this] {
              std::mt19937 random(7);
              std::vector<void*> held(4096, nullptr);
              while (!m_stop.load(std::memory_order_relaxed)) {
                  void*& slot = held[random() % held.size()];
                  std::free(slot);
                  slot = std::malloc(16 + random() % 512);
              }
              for (void* block : held)
                  std::free(block);
          })
    {
    }
    ~BusyAllocator()
    {
        m_stop = true;
        m_thread.join();
    }
    BusyAllocator(const BusyAllocator&) = delete;
    BusyAllocator& operator=(const BusyAllocator&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

double parseSeconds(const std::string& text, bool budgeted)
{
    const auto start = std::chrono::steady_clock::now();
    {
        std::optional<XmlParseMemory> memory;
        if (budgeted)
            memory.emplace(text.size());
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        const bool read = doc && !(memory && memory->exceeded());
        xmlFreeDoc(doc);
        if (!read)
            return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParseUnderTheBudget(benchmark::State& state, const std::string* shape, std::size_t megabytes, bool busy)
{
    const std::string text = elements(*shape, megabytes);
    for (auto _ : state) {
        std::optional<BusyAllocator> neighbour;
        if (busy)
            neighbour.emplace();
        double plain = 1e9;
        double budget = 1e9;
        // Each goes first in turn, so that neither finds the allocator as
        // the other left it more often.
        for (int round = 0; round < 4; ++round) {
            const bool budgetFirst = round % 2 != 0;
            const double first = parseSeconds(text, budgetFirst);
            const double second = parseSeconds(text, !budgetFirst);
            const double without = budgetFirst ? second : first;
            const double with = budgetFirst ? first : second;
            if (without < 0 || with < 0) {
                state.SkipWithError("the file was not read");
                return;
            }
            plain = std::min(plain, without);
            budget = std::min(budget, with);
        }
        state.SetIterationTime(budget);
        state.counters["ms_plain"] = plain * 1e3;
        state.counters["ms_budget"] = budget * 1e3;
        state.counters["budget_over_plain"] = budget / plain;
    }
}

const std::string kEmpty = "<a/>";

const bool g_parseMemoryRegistered = [] {
    benchmark::RegisterBenchmark("ten loads of 10 MB valued elements", BM_RepeatedLoads)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    struct Parse {
        const char* name;
        const std::string* shape;
        std::size_t megabytes;
    };
    const Parse parses[] = {{"10 MB valued", &kValued, 10}, {"10 MB <a/>", &kEmpty, 10}, {"40 MB <a/>", &kEmpty, 40}};
    for (const Parse& parse : parses)
        for (const bool busy : {false, true}) {
            const std::string name = std::string("parse ") + parse.name + (busy ? " beside an allocator" : "");
            benchmark::RegisterBenchmark(name.c_str(), BM_ParseUnderTheBudget, parse.shape, parse.megabytes, busy)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

} // namespace
