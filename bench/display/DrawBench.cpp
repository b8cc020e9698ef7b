// The drawing pass of a display on a 1024 x 768 XRGB frame: the masked blit
// through the overlay's mask (a third of its bits set) and the mirror of both
// axes, each beside its OpenCV counterpart on one thread ("reference/"), and
// a plain copy of the frame as the floor.

#include "Display/CDisplay.h"
#include "Display/COverlay.h"
#include "Display/IOverlayed.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiBitmap.h"

#include "BenchReporter.h"

#include <cstring>
#include <memory>
#include <vector>

#ifdef KVZ_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr std::int64_t kFrameBytes = std::int64_t(kWidth) * kHeight * 4;

// An opaque zone over the top third of the screen.
class Band : public CBufferedWnd {
public:
    void Draw(CDC* dc) override
    {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, RGB(200, 200, 0));
    }
    int IsRectMask() override { return 1; }
    void RegisterOverlay(CBufferedWnd*) override {}
    void DeregisterOverlay(CBufferedWnd*) override {}
    void InvalidateFromChild(CBufferedWnd*) override {}
};

// The whole screen carries the overlay.
class Screen : public IOverlayed {
public:
    explicit Screen(CWnd* window) : m_window(window) {}
    void MarkForRedraw() override {}
    void GetWindRect(RECT* rect) override { m_window->GetWindowRect(rect); }

private:
    CWnd* m_window;
};

class BenchDisplay : public CDisplay {};

// A memory context over a 32-bit bitmap with a pattern.
struct Frame {
    Frame()
    {
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        bitmap.CreateBitmap(kWidth, kHeight, 1, 32, pixels.data());
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
    CBitmap bitmap;
    CDC dc;
};

// The parent, the overlay with its band, and a display without a window,
// whose mask position is then the overlay's origin.
struct Scene {
    Scene()
    {
        parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        overlay = new COverlay;
        overlay->Create(WS_CHILD | WS_VISIBLE, &parent, CRect(0, 0, kWidth, kHeight), 1);
        overlay->AddOverlayed(&screen);
        band.Create(WS_CHILD | WS_VISIBLE, 0, &parent, CRect(0, 0, kWidth, kHeight / 3), 2, L"");
        band.CallOnPaint();
        overlay->RegisterOverlay(&band);
        overlay->CallOnPaint();
        CDisplay::SetOverlay(overlay);
    }
    CWnd parent;
    COverlay* overlay = nullptr;
    Screen screen{&parent};
    Band band;
    BenchDisplay display;
};

Scene& scene()
{
    static Scene* s = new Scene;
    return *s;
}

void drawBenchCount(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void oursMaskedBlit(benchmark::State& state)
{
    Scene& s = scene();
    Frame source, target;
    for (auto _ : state) {
        s.display.DrawWithOverlay(&target.dc, &source.dc, 0, 0, kWidth, kHeight, 0, 0);
        benchmark::ClobberMemory();
    }
    drawBenchCount(state);
}

void oursMirror(benchmark::State& state)
{
    Frame source, target;
    for (auto _ : state) {
        target.dc.StretchBlt(kWidth - 1, kHeight - 1, -kWidth, -kHeight, &source.dc, 0, 0, kWidth, kHeight, SRCCOPY);
        benchmark::ClobberMemory();
    }
    drawBenchCount(state);
}

void frameCopy(benchmark::State& state)
{
    std::vector<unsigned char> source(kFrameBytes, 1), target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    drawBenchCount(state);
    state.SetLabel("different work: a frame copied, nothing masked or mirrored");
}

#ifdef KVZ_BENCH_OPENCV
void referenceMaskedBlit(benchmark::State& state)
{
    cv::setNumThreads(1);
    const auto snapshot = scene().overlay->GetMaskSnapshot();
    // The 1-bit mask spread to one byte per pixel before timing: copy where
    // the overlay's inverted mask is 0.
    cv::Mat mask(kHeight, kWidth, CV_8U);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mask.at<unsigned char>(y, x) = snapshot->mask.GetSafeHandle()->bit(x, y) ? 0 : 255;
    cv::Mat source(kHeight, kWidth, CV_8UC4, cv::Scalar(1, 2, 3, 255)), target(kHeight, kWidth, CV_8UC4);
    for (auto _ : state) {
        source.copyTo(target, mask);
        benchmark::ClobberMemory();
    }
    drawBenchCount(state);
}

void referenceMirror(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat source(kHeight, kWidth, CV_8UC4, cv::Scalar(1, 2, 3, 255)), target(kHeight, kWidth, CV_8UC4);
    for (auto _ : state) {
        cv::flip(source, target, -1);
        benchmark::ClobberMemory();
    }
    drawBenchCount(state);
}
BENCHMARK(referenceMaskedBlit)->Name("reference/masked_blit")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(referenceMirror)->Name("reference/mirror_both_axes")->Unit(benchmark::kMicrosecond)->UseRealTime();
#endif

BENCHMARK(oursMaskedBlit)->Name("ours/masked_blit")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(oursMirror)->Name("ours/mirror_both_axes")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(frameCopy)->Name("memcpy/frame")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
