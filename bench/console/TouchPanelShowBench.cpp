// Showing a touch panel of 800 x 600 with 24 buttons (four rows of six) over
// the touch screen: the panel renders what lies beneath, its opaque plate
// with every button and its blended background once per Show. In the same
// run the same picture is composed with plain QPainter calls: the picture
// beneath filled, the plate filled, 24 ready button images drawn, the plate
// blended at its alpha. Reported in ms per Show, with the ratio (goal: under
// 10 ms, within 3x of the plain composition; a layout change shows up to
// ten panels).
#include "BenchReporter.h"
#include "BenchWindowApplication.h"

#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzPath.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kRows = 4;
constexpr int kColumns = 6;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 120;

std::string panelXml(bool buttonsShown)
{
    std::string xml = "<Touchscreen width=\"800\"><Panels><Panel name=\"bench\" alpha=\"200\">"
                      "<Rect width=\"800\" height=\"600\"/><BkColor r=\"40\" g=\"60\" b=\"90\"/>"
                      "<Grid rows=\"4\" columns=\"6\" button_width=\"120\" button_height=\"120\"/>"
                      "<Buttons type=\"2\">";
    for (int i = 0; i < kRows * kColumns; ++i)
        xml += "<Button name=\"b" + std::to_string(i) + "\" caption=\"Button " + std::to_string(i) +
               "\" visible=\"" + (buttonsShown ? "1" : "0") + "\"><Grid row=\"" + std::to_string(i / kColumns) + "\" column=\"" + std::to_string(i % kColumns) +
               "\"/></Button>";
    return xml + "</Buttons></Panel></Panels></Touchscreen>";
}

class Host : public CWnd {
public:
    Host() { CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0); }
};

void showPanel(benchmark::State& state, bool buttonsShown)
{
    kvzbench::windowApplication();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_console_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "layouts.xml") << panelXml(buttonsShown);
    kvzPath::setPath(kvzPath::ActiveProtocol, folder.wstring() + L"/");
    kvzXMLFile file;
    file.open((folder / "layouts.xml").wstring(), false);
    Host host;
    {
        CConsole::TouchPanelPtr<> panel(new CTouchPanel);
        panel->serialize(&host, file.findElementByAttribute(L"Panel", L"name", L"bench"));
        for (auto _ : state) {
            panel->Show(1, true, nullptr, false);
            benchmark::DoNotOptimize(panel->GetBackgroundPixels().data());
        }
    }
    CTouchOverlay::destroyInstance();
    kvzPath::clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_TouchPanelShow(benchmark::State& state)
{
    showPanel(state, true);
}
BENCHMARK(BM_TouchPanelShow)->Name("ours/Show 800x600 with 24 buttons")->Unit(benchmark::kMillisecond);

// The same panel with its buttons hidden: what the plate and the pictures
// cost without the buttons' own drawing.
void BM_TouchPanelPlate(benchmark::State& state)
{
    showPanel(state, false);
}
BENCHMARK(BM_TouchPanelPlate)->Name("Show 800x600, buttons hidden")->Unit(benchmark::kMillisecond);

void BM_PlainComposition(benchmark::State& state)
{
    kvzbench::windowApplication();
    QPainterPath plate;
    plate.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 5, 5);
    QImage face(kButtonWidth, kButtonHeight, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, kButtonWidth, kButtonHeight), 10, 10);
        painter.fillPath(outline, QColor(120, 120, 160));
    }
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QImage snapshot(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        picture.fill(Qt::black);
        snapshot = picture.copy();
        {
            QPainter painter(&snapshot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(plate, QColor(40, 60, 90));
            for (int i = 0; i < kRows * kColumns; ++i)
                painter.drawImage((i % kColumns) * 133 + 6, (i / kColumns) * 150 + 15, face);
        }
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(plate, QColor(40, 60, 90, 200));
        }
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::DoNotOptimize(snapshot.constBits());
    }
}
BENCHMARK(BM_PlainComposition)->Name("reference/Show 800x600 with 24 buttons")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    kvzbench::RatioReporter reporter("ours/", "Touch panel Show against plain QPainter composition");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.cpuSeconds("ours/Show 800x600 with 24 buttons");
    const double plate = reporter.cpuSeconds("Show 800x600, buttons hidden");
    const double reference = reporter.cpuSeconds("reference/Show 800x600 with 24 buttons");
    std::printf("\nShow of the panel      %8.2f ms (goal: under 10 ms)\n", ours);
    std::printf("  of which the plate   %8.2f ms (buttons hidden)\n", plate);
    std::printf("plain composition      %8.2f ms\n", reference);
    if (reference > 0)
        std::printf("ratio                  %8.2fx (goal: within 3x)\n", ours / reference);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
