// Decoding of coded streams: a 64 KiB frame of 40 byte values as the encoder
// writes it, and a 27 KB stream whose tree is one chain of 4000 triples (no
// encoder writes one; the decoder must refuse it without walking it).
// Reports microseconds per stream (us_per_stream).
#include "sysutil/ChainTreeStream.h"
#include "sysutil/HuffmanCompression.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> frameStream()
{
    std::mt19937 random(5);
    std::vector<unsigned char> frame(64 * 1024);
    for (auto& byte : frame)
        byte = static_cast<unsigned char>(random() % 40);
    HuffmanCompression coder;
    unsigned char* out = nullptr;
    int size = 0;
    coder.compress(frame.data(), static_cast<int>(frame.size()), &out, size);
    std::vector<unsigned char> stream(out, out + size);
    std::free(out);
    return stream;
}

void decode(benchmark::State& state, const std::vector<unsigned char>& stream, bool expected)
{
    HuffmanCompression coder;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        unsigned char* out = nullptr;
        int size = 0;
        const bool ok = coder.uncompress(stream.data(), static_cast<int>(stream.size()), &out, size);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::free(out);
        if (ok != expected) {
            state.SkipWithError("unexpected result");
            break;
        }
    }
    state.counters["us_per_stream"] = state.iterations() ? seconds * 1e6 / static_cast<double>(state.iterations()) : 0;
}

void BM_HuffmanDecodeFrame64KiB(benchmark::State& state)
{
    decode(state, frameStream(), true);
}
BENCHMARK(BM_HuffmanDecodeFrame64KiB);

void BM_HuffmanRefuseChainTree27KB(benchmark::State& state)
{
    decode(state, chainStream(4000, std::vector<unsigned>(6, 0)), false);
}
BENCHMARK(BM_HuffmanRefuseChainTree27KB);

} // namespace
