// The M display road on a 1024 x 256 window fed with M lines of 512 16-bit
// RF samples: the processing pass (NeedsUpdate, Process, UpdateBuffers)
// against MProcessor::Process alone on the same lines with the display's
// records, and the scrolling draw (two blits around the sweep column).

#include "Display/CDisplayM.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 256;
constexpr int kRfSamples = 512;
// 512 samples at 10 MHz (40 MHz >> 2) span this window.
constexpr int kDecimation = 2;
constexpr int kWindowMicrons = 39424;

class BenchDisplayM : public CDisplayM {
public:
    using CDisplayM::m_mProcessor;
};

class MRoad {
public:
    MRoad()
    {
        char folder[] = "/tmp/mdisplaybenchXXXXXX";
        m_folder = mkdtemp(folder);
        const char* ints[] = {"Scroll Method",   "Window Size Microns", "B RF Decimation", "Sampling Freq",
                              "LRP",             "iqFilterTapSize",     "Cutoff Frequency", "Top Frequency",
                              "Bottom Frequency"};
        std::ofstream xml(m_folder / "display.xml");
        xml << "<display><variables>\n<variable id=\"Display Rectangle\" type=\"rectangle\"/>\n"
               "<variable id=\"Exists\" type=\"boolean\"/>\n";
        for (const char* id : ints)
            xml << "<variable id=\"" << id << "\" type=\"integer\"/>\n";
        xml << "</variables></display>\n";
        xml.close();
        m_file.open((m_folder / "display.xml").wstring(), true);
        m_assigned.Initialize(m_file.getRootElement(), {});
        VariableChangeSet c;
        m_assigned.WriteRect("Display Rectangle")->SetValue(URect(0, 0, kWidth, kHeight), c);
        m_assigned.WriteBoolean("Exists")->SetValue(true, c);
        m_assigned.WriteInt("Scroll Method")->SetValue(1, c);
        m_assigned.WriteInt("Window Size Microns")->SetValue(kWindowMicrons, c);
        m_assigned.WriteInt("B RF Decimation")->SetValue(kDecimation, c);
        m_assigned.WriteInt("Sampling Freq")->SetValue(2500000, c);
        m_assigned.WriteInt("LRP")->SetValue(1000, c);
        m_assigned.WriteInt("iqFilterTapSize")->SetValue(16, c);
        m_assigned.WriteInt("Cutoff Frequency")->SetValue(25, c);
        m_assigned.WriteInt("Top Frequency")->SetValue(2500000, c);
        m_assigned.WriteInt("Bottom Frequency")->SetValue(2500000, c);

        const int n = std::max(kRfSamples, sysutil::CalcNumRFSamples(kWindowMicrons, 1540, kDecimation));
        for (auto& frame : m_frames) {
            frame.assign(static_cast<std::size_t>(n), 0);
            for (int i = 0; i < kRfSamples; ++i)
                frame[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(8000 * std::sin(i * 0.785) * std::exp(-((i % 97) / 30.0)));
        }
        m_frames[1][100] = 20000;
        const std::size_t bytes = std::size_t(n) * 2;
        m_memory.resize(8 * (bytes + 64));
        m_block.Resize(m_memory.data(), static_cast<unsigned>(m_memory.size()));
        m_block.SetupFrames().SetLines(1).SetLineSize(static_cast<unsigned>(bytes)).SetLastFrameId(16000);

        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kWidth + 20, kHeight + 20), nullptr, 0);
        m_display = new BenchDisplayM;
        DisplayInfo info;
        info.m_id = "M bench";
        info.m_type = DISPLAY_M;
        m_display->Create(info, &m_assigned, &m_parent);
        m_display->AddCineBlock(udtMPre, &m_block);
        m_display->Update(true);
    }
    ~MRoad()
    {
        m_display->DestroyWindow();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    void acquire(int n)
    {
        CriticalSectionLock lock(m_block.GetCriticalSection());
        m_block.WriteFrame(reinterpret_cast<const unsigned char*>(frame(n).data()), m_block.GetDataSize(),
                           static_cast<short>(n & 0x3FFF), 0, false);
    }
    const std::vector<std::int16_t>& frame(int n) const { return m_frames[n % 2]; }
    BenchDisplayM& display() { return *m_display; }

private:
    std::filesystem::path m_folder;
    kvzXMLFile m_file;
    CAssignedVariableCollection m_assigned;
    CWnd m_parent;
    BenchDisplayM* m_display = nullptr;
    std::vector<std::int16_t> m_frames[2];
    std::vector<unsigned char> m_memory;
    CineBlock m_block;
};

void countLines(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kRfSamples);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void oursMProcess(benchmark::State& state)
{
    MRoad road;
    BenchDisplayM& display = road.display();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        road.acquire(n++);
        state.ResumeTiming();
        if (!display.NeedsUpdate()) {
            state.SkipWithError("no pending frame");
            break;
        }
        const int before = display.GetSweepLine();
        display.Process();
        display.UpdateBuffers();
        if (display.GetSweepLine() == before) {
            state.SkipWithError("the display made no column");
            break;
        }
        benchmark::ClobberMemory();
    }
    countLines(state);
}

void chainM(benchmark::State& state)
{
    MRoad road;
    MProcessor m;
    const MProcessor& source = road.display().m_mProcessor;
    m.SetImageDimensions(kWidth, kHeight);
    prmsScanConvertSpectrum sc;
    prmsMapB map;
    prmsFilterM filter;
    prmsRFIQ rfiq;
    source.GetScParams(sc);
    source.GetMapCompressionParams(map);
    source.GetFilterParams(filter);
    source.GetRfIqParams(rfiq);
    m.SetScParams(sc);
    m.SetMapCompressionParams(map);
    m.SetFilterParams(filter);
    m.SetRfIqParams(rfiq);
    m.CalcAll();
    std::vector<std::int16_t> line;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        line = road.frame(n++);
        state.ResumeTiming();
        if (!m.Process(reinterpret_cast<const std::uint8_t*>(line.data()))) {
            state.SkipWithError("the M chain refused the line");
            break;
        }
        benchmark::ClobberMemory();
    }
    countLines(state);
}

void oursMScrollDraw(benchmark::State& state)
{
    MRoad road;
    BenchDisplayM& display = road.display();
    CClientDC dc(&display);
    for (int n = 0; n < 300; ++n) {
        road.acquire(n);
        if (display.NeedsUpdate()) {
            display.Process();
            display.UpdateBuffers();
        }
    }
    for (auto _ : state) {
        display.Draw(&dc);
        benchmark::ClobberMemory();
    }
    state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(oursMProcess)->Name("ours/m_display/process")->Unit(benchmark::kMicrosecond);
BENCHMARK(chainM)->Name("reference/m_display/process")->Unit(benchmark::kMicrosecond);
BENCHMARK(oursMScrollDraw)->Name("ours/m_display/scroll_draw")->Unit(benchmark::kMicrosecond);
