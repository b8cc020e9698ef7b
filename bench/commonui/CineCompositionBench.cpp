// Composes 1024 x 768 32-bit cine frames from all five layers (first image
// 640 x 480 and second image 192 x 480, both masked; a 1024 x 200 overlay
// with two regions; a strip five rows high; a 160 x 60 fifth image) with
// CCineStoreAVI's composing AddFrame: without a file (the composition
// alone), into the uncompressed writer and into XVID. Each is set against a
// memcpy of one frame's bytes per frame ("reference/...").

#include "commonui/CCineStoreAVI.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CBitmap.h"
#include "sysutil/sysutil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Measures how fast CCineStoreAVI puts a cine frame together, with and without writing it, against
// a bare copy of a frame's bytes. compose makes synthetic layers sized from the rectangles below,
// opens a writer and adds the same layers once per iteration; only the adding is timed. The codec
// reaches the writer through a profile setting kept in a scratch folder, so that folder must exist
// before the setting is written and outlast the writer. Matching benchmark names then let the
// reporter print ratios.
constexpr int W = 1024;
constexpr int H = 768;
constexpr int kFrames = 120;

// Right and bottom edges are exclusive: 832 - 192 by 560 - 80 gives the 640 x 480 image. The
// second image starts at the column where this one ends, and none of the four rectangles overlap.
const CRect first(192, 80, 832, 560);
const CRect second(832, 80, 1024, 560);
const CRect overlay(0, 568, 1024, 768);
const CRect fifth(0, 20, 160, 80);

// A composer that keeps its frames: the cost of composing alone.
class NoFileWriter : public CCineStoreAVI {
protected:
    // Returns the full size, as though the whole sample had been written, so composing goes on
    // without a file.
    std::int64_t WriteSample(std::int64_t, const std::uint32_t*, std::size_t bytes) override
    {
        return static_cast<std::int64_t>(bytes);
    }
};

// The top byte is forced to 0xFF, and the rest comes from unsigned arithmetic that wraps at 32
// bits. Seed 1 gives 0xFF3779B1 for pixel 0. Each seed shifts the pattern, so the layers differ
// from one another.
std::vector<std::uint32_t> layer(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | (seed * 2654435761u + std::uint32_t(i) * 40503u);
    return pixels;
}

// A mask whose left half copies and right half keeps the screen.
void halfMask(CBitmap& mask, int width, int height)
{
    // Created without bits, then asked for its row size in bytes, since rows may be padded. The
    // halves are halves of that row: with 80 bytes for 640 pixels, bytes 0 to 39 stay 0 and 40 to
    // 79 become 0xFF.
    mask.CreateBitmap(width, height, 1, 1, nullptr);
    BITMAP info{};
    mask.GetBitmap(&info);
    std::vector<unsigned char> bits(std::size_t(info.bmWidthBytes) * height, 0);
    for (int y = 0; y < height; ++y)
        std::memset(bits.data() + std::size_t(y) * info.bmWidthBytes + info.bmWidthBytes / 2, 0xFF,
                    info.bmWidthBytes - info.bmWidthBytes / 2);
    mask.SetBitmapBits(bits.size(), bits.data());
}

struct Scratch {
    std::filesystem::path folder;
    Scratch()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/kvzbenchXXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        platform::ProfileStore::setFolder(folder);
    }
    ~Scratch()
    {
        platform::ProfileStore::setFolder({});
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void compose(benchmark::State& state, const wchar_t* codec, bool toFile)
{
    // Declared first and so destroyed last: the writer is gone before its folder is removed.
    Scratch scratch;
    // InitStorage is given no codec, so the name has to be in the profile before the writer is
    // opened.
    sysutil::WriteProfileStringW(L"Settings\\Capture", L"RecordCodec", codec);
    const CCineStoreAVI::RectMap rects{{CSE_FIRST_IMAGE, first},
                                       {CSE_SECOND_IMAGE, second},
                                       {CSE_OVERLAY, overlay},
                                       {CSE_FIFTH_IMAGE, fifth},
                                       {CSE_OVERLAY_REGION1, CRect(0, 0, 300, 120)},
                                       {CSE_OVERLAY_REGION2, CRect(700, 40, 1024, 200)}};
    CBitmap background;
    const std::vector<std::uint32_t> screen = layer(W, H, 1);
    background.CreateBitmap(W, H, 1, 32, screen.data());
    CBitmap firstMask;
    CBitmap secondMask;
    halfMask(firstMask, first.Width(), first.Height());
    halfMask(secondMask, second.Width(), second.Height());
    std::vector<std::uint32_t> a = layer(first.Width(), first.Height(), 2);
    std::vector<std::uint32_t> b = layer(second.Width(), second.Height(), 3);
    std::vector<std::uint32_t> o = layer(overlay.Width(), overlay.Height(), 4);
    std::vector<std::uint32_t> s = layer(second.Width(), 5, 5);
    std::vector<std::uint32_t> f = layer(fifth.Width(), fifth.Height(), 6);

    std::unique_ptr<CCineStoreAVI> writer = toFile ? std::make_unique<CCineStoreAVI>() : std::make_unique<NoFileWriter>();
    const std::wstring path = (scratch.folder / "bench.avi").wstring();
    if (!writer->InitStorage(path.c_str(), &background, W, H, rects, 32)) {
        state.SkipWithError("the writer did not open");
        return;
    }
    for (auto _ : state) {
        if (!writer->AddFrame(a.data(), b.data(), o.data(), s.data(), f.data(), firstMask, secondMask, false, false,
                              false, false))
            state.SkipWithError("a frame was refused");
    }
    // Outside the loop, so closing the file is not timed.
    writer->EndStorage();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void copyFrame(benchmark::State& state)
{
    // One frame is 1024 * 768 * 4 = 3,145,728 bytes.
    std::vector<std::uint32_t> from = layer(W, H, 7);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        // Together with the clobber below, this makes the compiler carry out the copy although
        // nothing reads the result.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("different work: one layer copied, nothing composed or encoded");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(compose, composition, L"Uncompressed", false)->Name("ours/composition")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copyFrame)->Name("reference/composition")->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count bounds the file: 120 uncompressed frames hold about 377 MB of pixels.
BENCHMARK_CAPTURE(compose, uncompressed, L"Uncompressed", true)
    ->Name("ours/composition+uncompressed")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The same iteration count, so that the names pair up for the ratio.
BENCHMARK(copyFrame)->Name("reference/composition+uncompressed")->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every iteration adds the same layers, so the codec is timed on a still picture, not on moving
// content.
BENCHMARK_CAPTURE(compose, xvid, L"XVID", true)->Name("ours/composition+xvid")->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copyFrame)->Name("reference/composition+xvid")->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
