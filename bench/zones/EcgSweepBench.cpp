// Entry point of bench_zones: the ECG trace's two hot paths, each beside a
// plain reference in the same run.
//
//  - packet: ECGProcess of one 4-byte packet (the lead rings and the display
//    ring), against memcpy of the same 4 bytes into three rings.
//  - frame: DrawDisplayRealTime of 33 new samples (1 kHz at 30 frames/s) on
//    a sweep 800 wide with its 180-row band, text line off, against
//    QPainter::drawPolyline of the same 34 points into an 800 x 180 QImage
//    plus a memcpy of the band.
// Goals on one core: the packet within 3x its copies, the frame within 2x its
// reference and above 1000 frames/s.

#include "BenchReporter.h"

#include "Zones/CECGTrace.h"
#include "ecg/ECGConnection.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kBand = 180;
constexpr int kSamplesPerFrame = 33;

// A source that accepts everything and delivers nothing by itself.
class QuietConnection : public CECGConnection {
public:
    bool Start() override { return true; }
    std::wstring GetPartNumber() override { return {}; }
    bool Connect(int) override { return true; }
    bool IsConnected() override { return true; }
    int GetVersion() override { return ECG_VERSION_SERIAL; }
    bool StartStreaming() override { return true; }
    bool StopStreaming() override { return true; }
    bool StartContactMeasurement() override { return true; }
    bool StopContactMeasurement() override { return true; }
    bool IsStreaming() override { return true; }
    bool SetSampleRateCode(int) override { return true; }
    int GetSampleRateCode() override { return 0; }
    int GetSampleRate() override { return 1000; }
    int ReadData(unsigned char*, int) override { return 0; }
    bool ApplyGainLead(ecgGainLevel, ecgLead) override { return true; }
};

// A running trace on a sweep 800 wide; its band starts at row 460.
struct RunningTrace {
    RunningTrace()
    {
        CECGConnection::m_instance = &connection;
        trace = std::make_unique<CECGTrace>();
        trace->Create(0, 0, kWidth, kHeight, nullptr);
        trace->Run();
        trace->ToggleShowText();
    }
    ~RunningTrace()
    {
        trace.reset();
        CECGConnection::m_instance = nullptr;
    }
    QuietConnection connection;
    std::unique_ptr<CECGTrace> trace;
};

unsigned char sampleAt(long n)
{
    // A slow triangle with a sharp dip every 833 samples.
    const long phase = n % 833;
    if (phase < 3)
        return 20;
    return static_cast<unsigned char>(100 + (phase % 100));
}

void BM_Packet(benchmark::State& state)
{
    RunningTrace running;
    std::array<unsigned char, 4> packet{};
    long n = 0;
    for (auto _ : state) {
        for (auto& b : packet)
            b = sampleAt(n++);
        running.trace->ECGProcess(packet.data(), 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Packet)->Name("ours/packet");

void BM_PacketReference(benchmark::State& state)
{
    std::vector<unsigned char> rings[3] = {std::vector<unsigned char>(30000), std::vector<unsigned char>(30000),
                                           std::vector<unsigned char>(kWidth)};
    std::size_t at[3] = {0, 0, 0};
    std::array<unsigned char, 4> packet{};
    long n = 0;
    for (auto _ : state) {
        for (auto& b : packet)
            b = sampleAt(n++);
        for (int r = 0; r < 3; ++r) {
            if (at[r] + 4 > rings[r].size())
                at[r] = 0;
            std::memcpy(rings[r].data() + at[r], packet.data(), 4);
            at[r] += 4;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_PacketReference)->Name("reference/packet");

void BM_Frame(benchmark::State& state)
{
    RunningTrace running;
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    std::array<unsigned char, kSamplesPerFrame> samples{};
    long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& s : samples)
            s = sampleAt(n++);
        running.trace->ECGProcess(samples.data(), kSamplesPerFrame);
        state.ResumeTiming();
        running.trace->DrawDisplayRealTime(&dc, false);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_Frame)->Name("ours/frame");

void BM_FrameReference(benchmark::State& state)
{
    QImage band(kWidth, kBand, QImage::Format_RGB32);
    QImage target(kWidth, kBand, QImage::Format_RGB32);
    band.fill(Qt::black);
    std::array<QPoint, kSamplesPerFrame + 1> points{};
    long n = 0;
    int column = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& p : points) {
            p = QPoint(column, static_cast<int>(sampleAt(n++) * (kBand / 255.0)));
            column = (column + 1) % kWidth;
        }
        state.ResumeTiming();
        {
            QPainter painter(&band);
            painter.setPen(QColor(50, 200, 50));
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        }
        std::memcpy(target.bits(), band.constBits(), static_cast<std::size_t>(band.sizeInBytes()));
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kSamplesPerFrame);
}
BENCHMARK(BM_FrameReference)->Name("reference/frame");

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char name[] = "bench_zones";
    static char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);
    return kvzbench::runBenchmarks(argc, argv, "ours/", "ECG trace against its plain references (same run):");
}
