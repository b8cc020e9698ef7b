// The echo store taking a download apart: a prepared stream of 4 receive
// boards, 32 channels each, 64 lines of 1024 samples (about 16.8 MB in
// 512-byte blocks), fed in 8192-byte reads into 128 in-memory channel files.
// Prints MB/s of stream beside memcpy of the same bytes, and their ratio.
// Goal: at least 400 MB/s on one core.

#include "daq/EchoStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBoards = 4;
constexpr int kChannels = 32;
constexpr int kLines = 64;
constexpr int kSamples = 1024;
constexpr size_t kRead = 8192;

// Records of the boards in turn: a header record, then a line's samples by
// sample and channel; 255 payload words after each synchronisation word.
const std::vector<uint8_t>& stream()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint16_t> record(32);
        std::vector<uint16_t> payload;
        const int recordsPerLine = 1 + kChannels * kSamples / 32;
        for (int line = 0; line < kLines; ++line) {
            for (int r = 0; r < recordsPerLine; ++r) {
                for (int b = 0; b < kBoards; ++b) {
                    for (int w = 0; w < 32; ++w) {
                        const int word = (r - 1) * 32 + w;
                        record[static_cast<size_t>(w)] =
                            r == 0 ? 0x7EAD : static_cast<uint16_t>((b * 977 + word * 13 + line) & 0xFFF);
                    }
                    payload.insert(payload.end(), record.begin(), record.end());
                }
            }
        }
        std::vector<uint8_t> out;
        for (size_t at = 0; at < payload.size(); at += 255) {
            out.push_back(0xE2);
            out.push_back(0xF0);
            for (size_t k = at; k < at + 255; ++k) {
                const uint16_t w = k < payload.size() ? payload[k] : 0;
                out.push_back(static_cast<uint8_t>(w));
                out.push_back(static_cast<uint8_t>(w >> 8));
            }
        }
        return out;
    }();
    return bytes;
}

void BM_EchoStore(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = stream();
    auto files = std::make_unique<daq::EchoStore::ChannelFiles>();
    for (auto& f : *files)
        f.resize(12 + size_t{kLines} * kSamples * 2);
    for (auto _ : state) {
        daq::EchoStore store("", {~0u, ~0u, ~0u, ~0u}, kSamples, files.get());
        for (size_t at = 0; at < bytes.size(); at += kRead)
            store.accept(bytes.data() + at, std::min(kRead, bytes.size() - at));
        store.close();
        benchmark::DoNotOptimize(files->at(127).buffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_EchoStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = stream();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += kRead)
            std::memcpy(target.data() + at, bytes.data() + at, std::min(kRead, bytes.size() - at));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetLabel("different work: the stream copied, nothing parsed or stored");
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && it != run.counters.end())
                rates_[run.benchmark_name()] = it->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print() const
    {
        const double store = rates_.count("BM_EchoStore") ? rates_.at("BM_EchoStore") : 0.0;
        const double copy = rates_.count("BM_Memcpy") ? rates_.at("BM_Memcpy") : 0.0;
        std::printf("\necho store %.1f MB/s, memcpy %.1f MB/s, store/memcpy %.3f\n", store, copy,
                    copy > 0 ? store / copy : 0.0);
    }

private:
    std::map<std::string, double> rates_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print();
    return 0;
}
