// A touch panel of 100 round buttons of 120 x 60 (ten by ten, every other
// one with a linear and a path face, each with its border band), drawn the
// way the touch panels draw them: each button into a memory context of its
// size, then copied into the panel image. In the same run the same outlines
// are filled with a plain QLinearGradient straight into the panel. Reported
// in ms per panel, with the ratio (goal: under 16 ms per panel, within 4x
// of the plain fill).
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusPath.h"
#include "widgets/CRoundButton2.h"

#include "BenchWindowApplication.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 60;
constexpr int kColumns = 10;
constexpr int kRows = 10;

// A round button without a window, drawn into a context of its size.
class PanelButton : public CRoundButton2 {
public:
    explicit PanelButton(int brushId)
    {
        tButtonStyle style;
        style.brushId = brushId;
        LoadStyle(&style, 1.0);
        m_rect = CRect(0, 0, kButtonWidth, kButtonHeight);
    }
};

void BM_RoundButtonPanel(benchmark::State& state)
{
    // Captions need Qt's font database, which only a GUI application has.
    kvzbench::windowApplication();
    std::array<std::unique_ptr<PanelButton>, 2> buttons = {std::make_unique<PanelButton>(1),
                                                           std::make_unique<PanelButton>(3)};
    CDC panel;
    panel.CreateCompatibleDC(nullptr);
    CBitmap panelBitmap;
    panelBitmap.CreateBitmap(kColumns * kButtonWidth, kRows * kButtonHeight, 1, 32, nullptr);
    panel.SelectObject(&panelBitmap);
    CDC button;
    button.CreateCompatibleDC(nullptr);
    CBitmap buttonBitmap;
    buttonBitmap.CreateBitmap(kButtonWidth, kButtonHeight, 1, 32, nullptr);
    button.SelectObject(&buttonBitmap);
    for (auto _ : state) {
        for (int i = 0; i < kColumns * kRows; ++i) {
            button.FillSolidRect(CRect(0, 0, kButtonWidth, kButtonHeight), RGB(40, 40, 40));
            buttons[static_cast<std::size_t>(i % 2)]->Draw(&button);
            panel.BitBlt((i % kColumns) * kButtonWidth, (i / kColumns) * kButtonHeight, kButtonWidth,
                         kButtonHeight, &button, 0, 0, SRCCOPY);
        }
        benchmark::DoNotOptimize(panel.GetPixel(0, 0));
    }
    state.counters["panels/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoundButtonPanel)->Name("ours/button panel 100 x 120x60")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGradientPanel(benchmark::State& state)
{
    Gdiplus::GraphicsPath outline;
    tButtonStyle::Outline(outline, Gdiplus::Rect{0, 0, kButtonWidth, kButtonHeight}, 0, 10.0f, 0.0f);
    QImage panel(kColumns * kButtonWidth, kRows * kButtonHeight, QImage::Format_ARGB32);
    QLinearGradient gradient(0, 0, 0, kButtonHeight);
    gradient.setColorAt(0, QColor::fromRgba(0xc80000a6u));
    gradient.setColorAt(1, QColor::fromRgba(0xc8b7b8e1u));
    for (auto _ : state) {
        panel.fill(Qt::black);
        QPainter painter(&panel);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kColumns * kRows; ++i) {
            painter.resetTransform();
            painter.translate((i % kColumns) * kButtonWidth, (i / kColumns) * kButtonHeight);
            painter.fillPath(outline.path(), gradient);
        }
        painter.end();
        benchmark::DoNotOptimize(panel.constBits());
    }
    state.counters["panels/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainGradientPanel)->Name("reference/button panel 100 x 120x60")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
