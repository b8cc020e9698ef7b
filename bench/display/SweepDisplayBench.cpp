// The M, colour M and spectral display roads on a 1024 x 256 window: M
// lines of 512 16-bit RF samples (with a velocity ensemble per column in
// colour M), and Doppler packets of 64 samples with a spectral line
// every 16 packets. Each processing pass (NeedsUpdate, Process,
// UpdateBuffers) runs against its processor alone on the same data with the
// display's records (MProcessor::Process; PWProcessor::Process with
// ScanConvertFFT of the finished line), and each scrolling draw (two blits
// around the sweep column) is timed on its own.
//
// A live pass leaves its columns' pixels to the drawing, which writes the
// columns made since the last one row by row: the passes are also timed
// with those writes every kLinesPerDraw lines, as a drawing at 60 Hz does
// for a sweep of about 1000 lines/s.

#include "DisplayBenchRoad.h"

#include "Display/CDisplayM.h"
#include "Display/CDisplayMColor.h"
#include "Display/CDisplaySpectrum.h"
#include "Display/SpectralSettings.h"
#include "platform/gui/CClientDC.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace displaybench;

constexpr int kSweepDisplayBenchWidth = 1024;
constexpr int kSweepDisplayBenchHeight = 256;
constexpr int kRfSamples = 512;
// 512 samples at 10 MHz (40 MHz >> 2) span this window.
constexpr int kDecimation = 2;
// At 10 MHz a sample lasts 0.1 us, and at 1540 m/s there and back that is 77 um of depth, so 512
// samples give 512 * 77 = 39424. Change it together with kRfSamples and kDecimation.
constexpr int kWindowMicrons = 39424;

// About 1000 lines/s drawn at 60 Hz leaves 1000 / 60, some 16.7 lines, between two drawings; 16 is
// that rounded down.
constexpr int kLinesPerDraw = 16;

// The variables of both M roads, with those a road adds.
std::vector<std::pair<const char*, int>> mVariables(std::vector<std::pair<const char*, int>> more = {})
{
    std::vector<std::pair<const char*, int>> ints = {
        {"Scroll Method", 1},       {"Window Size Microns", kWindowMicrons}, {"B RF Decimation", kDecimation},
        {"Sampling Freq", 2500000}, {"LRP", 1000},                           {"iqFilterTapSize", 16},
        {"Cutoff Frequency", 25},   {"Top Frequency", 2500000},              {"Bottom Frequency", 2500000}};
    // The extra pairs go in after the common ones. The colour M list repeats no name from the
    // common list, so the order does not decide a value there.
    ints.insert(ints.end(), more.begin(), more.end());
    return ints;
}

// One M line of decaying echoes, as long as the window needs.
std::vector<std::int16_t> mEchoLine()
{
    // The processors get a bare pointer without a length, so the line must hold at least what the
    // window asks for. If CalcNumRFSamples gives more than kRfSamples, the rest stays zero; if it
    // gives fewer, the line still has 512 samples for the loop below to fill.
    const int n = std::max(kRfSamples, sysutil::CalcNumRFSamples(kWindowMicrons, 1540, kDecimation));
    std::vector<std::int16_t> line(static_cast<std::size_t>(n), 0);
    // i % 97 starts a new echo every 97 samples, which decays to exp(-96 / 30), about 4 % of its
    // peak, before the next one begins. The peak of 8000 stays well inside 16 bits.
    for (int i = 0; i < kRfSamples; ++i)
        line[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(8000 * std::sin(i * 0.785) * std::exp(-((i % 97) / 30.0)));
    return line;
}

// The using-declaration makes the base's processor reachable from outside, so that chainM can copy
// its records; nothing of the display's behaviour changes.
class BenchDisplayM : public CDisplayM {
public:
    using CDisplayM::m_mProcessor;
};

// A complete M display fed from a ring of its own. Building it is costly and belongs before the
// timed loop; after that a benchmark alternates acquire() with the display's pass.
class MRoad {
public:
    MRoad()
        : m_variables("/tmp/mdisplaybenchXXXXXX", URect(0, 0, kSweepDisplayBenchWidth, kSweepDisplayBenchHeight), mVariables())
    {
        m_frames[0] = m_frames[1] = mEchoLine();
        // The two frames differ in this one sample, 20000 here against about 288 in frame 0, and
        // frame() alternates them, so neighbouring lines are not identical.
        m_frames[1][100] = 20000;
        // The ring takes its frame size in bytes, two per sample, so the frames must be built
        // before it is sized.
        m_ring.size(m_frames[0].size() * 2, 8);

        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kSweepDisplayBenchWidth + 20, kSweepDisplayBenchHeight + 20), nullptr, 0);
        m_display = new BenchDisplayM;
        DisplayInfo info;
        info.m_id = "M bench";
        info.m_type = DISPLAY_M;
        m_display->Create(info, m_variables.assigned(), &m_parent);
        m_display->AddCineBlock(udtMPre, &m_ring.block());
        m_display->Update(true);
    }
    // The window goes in the destructor's body, while the ring, the parent window and the
    // variables it was given still exist; members are torn down only after the body has run.
    ~MRoad() { m_display->DestroyWindow(); }
    void acquire(int n) { m_ring.write(frame(n).data(), static_cast<short>(n & 0x3FFF)); }
    const std::vector<std::int16_t>& frame(int n) const { return m_frames[n % 2]; }
    BenchDisplayM& display() { return *m_display; }

private:
    BenchVariables m_variables;
    CWnd m_parent;
    BenchDisplayM* m_display = nullptr;
    std::vector<std::int16_t> m_frames[2];
    BenchRing m_ring;
};

// Takes one iteration as one line, so a caller must run exactly one line per iteration. kIsRate
// divides by the measured time: 1000 iterations in 0.5 s report 2000 lines/s.
void countLines(benchmark::State& state)
{
    countFrames(state, kRfSamples);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// linesPerWrite: the pixels of the put-off columns are written every so
// many passes; 0 never. Road gives acquire(n) and display().
template <typename Road>
void oursSweepProcess(benchmark::State& state, int linesPerWrite)
{
    // Built before the loop, so that creating the windows and filling the frames is not timed.
    Road road;
    auto& display = road.display();
    int n = 0;
    for (auto _ : state) {
        // Writing the line into the ring stands for the acquisition and is kept out of the time. n
        // is raised here, so below it holds the number of lines written so far.
        state.PauseTiming();
        road.acquire(n++);
        state.ResumeTiming();
        // This call is part of the timed pass as well as a check. SkipWithError does not leave the
        // loop by itself, hence the break here and after the checks further on.
        if (!display.NeedsUpdate()) {
            state.SkipWithError("no pending frame");
            break;
        }
        // The position is compared for change and not for growth, so a sweep that starts over at
        // the left still counts as progress. A pass that makes no column would otherwise be
        // reported as a very fast one.
        const int before = display.GetSweepLine();
        display.Process();
        display.UpdateBuffers();
        if (display.GetSweepLine() == before) {
            state.SkipWithError("the display made no column");
            break;
        }
        if (linesPerWrite > 0 && n % linesPerWrite == 0)
            benchmark::DoNotOptimize(display.GetBitmapDataPtr());
        benchmark::ClobberMemory();
    }
    countLines(state);
}

// The display's M records in a processor of its own.
void takeMRecords(const MProcessor& source, MProcessor& m)
{
    // The records are copied out and in again, so the two processors share none of these four
    // structs, and the display's own processor is left as it was.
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
    // Runs once, after the four records are set, so that what it calculates rests on the complete
    // set.
    m.CalcAll();
}

void chainM(benchmark::State& state)
{
    MRoad road;
    MProcessor m;
    // The dimensions go in ahead of takeMRecords, whose CalcAll ends the setup.
    m.SetImageDimensions(kSweepDisplayBenchWidth, kSweepDisplayBenchHeight);
    // The road serves here as the source of records and frames; its display makes no pass in this
    // benchmark.
    takeMRecords(road.display().m_mProcessor, m);
    std::vector<std::int16_t> line;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The line is copied into a local buffer outside the timed region, so the timed part is
        // the Process call and its check.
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
    // Fills part of the sweep before timing, so the draws show columns already made and not an
    // empty image. A line without a pending update is passed over here, not treated as an error.
    for (int n = 0; n < 300; ++n) {
        road.acquire(n);
        if (display.NeedsUpdate()) {
            display.Process();
            display.UpdateBuffers();
        }
    }
    // No line is acquired in the loop, so each iteration draws the same state and the time holds
    // no processing of new data.
    for (auto _ : state) {
        display.Draw(&dc);
        benchmark::ClobberMemory();
    }
    state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}


// Colour M: the M lines above with colour frames of velocity ensembles of 8
// RF lines over the default colour rectangle, in the layout the colour
// processor reads.
class BenchDisplayMColor : public CDisplayMColor {
public:
    using CDisplayM::m_colorTable;
    using CDisplayM::m_mProcessor;
    using CDisplayMColor::m_colorMap;
    using CDisplayMColor::m_colorProcessor;
    using CDisplayMColor::m_rowMask;
};

// Like MRoad, but with two rings fed side by side. The colour frames take their size from the
// display's own processor, which dictates the order of the constructor.
class ColourMRoad {
public:
    ColourMRoad()
        : m_variables("/tmp/colourmbenchXXXXXX", URect(0, 0, kSweepDisplayBenchWidth, kSweepDisplayBenchHeight),
                      mVariables({{"Color Mode", DOPPLER_VELOCITY}, {"Color Ensemble", 8}, {"Color PRP", 200},
                                  {"Color WF Freq", 50}, {"Color Tx Freq", 5000000},
                                  {"Color Sampling Freq", 5000000}, {"Color RF Decimation", 1},
                                  {"Color Window Factor", 1}, {"Doppler Digital Gain Range", 40}}))
    {
        m_mFrame = mEchoLine();
        m_mRing.size(m_mFrame.size() * 2, 8);

        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kSweepDisplayBenchWidth + 20, kSweepDisplayBenchHeight + 20), nullptr, 0);
        m_display = new BenchDisplayMColor;
        DisplayInfo info;
        info.m_id = "Colour M bench";
        info.m_type = DISPLAY_COLOR_M;
        m_display->Create(info, m_variables.assigned(), &m_parent);
        // The update comes before the rings are attached, unlike in MRoad: the Doppler and scan
        // conversion records read below give the size of the colour frames, and the colour ring
        // cannot be sized without it.
        m_display->Update(true);

        // Flow at a tenth of the PRF on a 5 MHz carrier at 20 MHz, ensemble after ensemble.
        prmsColorDoppler doppler;
        prmsScanConvert sc;
        m_display->m_colorProcessor.GetDopplerParams(doppler);
        m_display->m_colorProcessor.GetScParams(sc);
        // The lower bound of 1 here and for the lines keeps the frame from being empty if a record
        // holds zero, so the ring still gets a size above zero.
        const int samples = std::max(1, doppler.m_numRfSamples);
        const int lines = std::max(1, doppler.m_ensemble * sc.GetNumLines(nullptr));
        for (int k = 0; k < 2; ++k) {
            auto& frame = m_colourFrames[k];
            frame.assign(static_cast<std::size_t>(samples) * lines, 0);
            for (int e = 0; e < lines; ++e)
                for (int i = 0; i < samples; ++i)
                    frame[static_cast<std::size_t>(e) * samples + i] =
                        static_cast<std::int16_t>(2000 * std::cos(i * 1.5707963 + (e % 8) * 0.628 + k));
        }
        m_colourRing.size(m_colourFrames[0].size() * 2, 4);
        m_display->AddCineBlock(udtMPre, &m_mRing.block());
        m_display->AddCineBlock(udtColorCombined, &m_colourRing.block());
    }
    ~ColourMRoad() { m_display->DestroyWindow(); }
    // Both rings get the same stamp for the same n, so the M line and its colour frame go in as a
    // pair.
    void acquire(int n)
    {
        m_mRing.write(m_mFrame.data(), static_cast<short>(n & 0x3FFF));
        m_colourRing.write(colourFrame(n).data(), static_cast<short>(n & 0x3FFF));
    }
    const std::vector<std::int16_t>& mFrame() const { return m_mFrame; }
    const std::vector<std::int16_t>& colourFrame(int n) const { return m_colourFrames[n % 2]; }
    BenchDisplayMColor& display() { return *m_display; }

private:
    BenchVariables m_variables;
    CWnd m_parent;
    BenchDisplayMColor* m_display = nullptr;
    std::vector<std::int16_t> m_mFrame;
    std::vector<std::int16_t> m_colourFrames[2];
    BenchRing m_mRing;
    BenchRing m_colourRing;
};

// Both processors and the merge of their column, as the display runs them
// for each column.
void chainColourM(benchmark::State& state)
{
    ColourMRoad road;
    BenchDisplayMColor& source = road.display();
    MProcessor m;
    // One column is made at a time, so both processors get a width of 1 and the merge fills a
    // single column of kSweepDisplayBenchHeight pixels.
    m.SetImageDimensions(1, kSweepDisplayBenchHeight);
    takeMRecords(source.m_mProcessor, m);
    ColorMProcessor colour;
    colour.SetImageDimensions(1, kSweepDisplayBenchHeight);
    prmsScanConvert sc;
    prmsColorDoppler doppler;
    prmsFilterColor filter;
    prmsColorThresholds thresholds;
    source.m_colorProcessor.GetScParams(sc);
    source.m_colorProcessor.GetDopplerParams(doppler);
    source.m_colorProcessor.GetFilterParams(filter);
    source.m_colorProcessor.GetThresholdParams(thresholds);
    colour.SetScParams(sc);
    colour.SetDopplerMode(source.m_colorProcessor.GetDopplerMode());
    colour.SetDopplerParams(doppler);
    colour.SetFilterParams(filter);
    colour.SetThresholdParams(thresholds);
    // Comes after the setters, as in takeMRecords, so that it works on the full set of records and
    // the Doppler mode.
    colour.CalcAll();
    std::vector<std::int32_t> column(kSweepDisplayBenchHeight);
    std::vector<std::int16_t> mLine, colourFrame;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Both inputs are copied outside the timed region. The M line is the same each time, while
        // the colour frame alternates between two phases.
        mLine = road.mFrame();
        colourFrame = road.colourFrame(n++);
        state.ResumeTiming();
        m.Process(reinterpret_cast<const std::uint8_t*>(mLine.data()));
        colour.Process(reinterpret_cast<const std::uint8_t*>(colourFrame.data()), true, 0);
        // The merge reads the M image and the colour result, so both Process calls must come
        // before it. The colour tables and the row mask still belong to the road's display, which
        // must therefore outlive the loop.
        if (!colour.MergeToXRGBColor(m.GetImage(), column.data(), source.m_colorTable, source.m_colorMap,
                                     source.m_rowMask.data())) {
            state.SkipWithError("the colour M chain made no column");
            break;
        }
        benchmark::ClobberMemory();
    }
    countLines(state);
}

// At 20 MHz a sample lasts 0.05 us, or 38.5 um there and back at 1540 m/s, so 64 samples give the
// 2464 um of kGateMicrons.
constexpr int kGateSamples = 64;
// The road sets Lrp to kPrp times this, 100 * 16 = 1600, so the line period follows the packets
// when either constant changes. The ring size, acquireLine and chainSpectrum use the same
// constant.
constexpr int kPacketsPerLine = 16;
constexpr int kPrp = 100;
// 64 samples at 20 MHz (40 MHz >> 1) make this gate.
constexpr int kGateMicrons = 2464;

class BenchDisplaySpectrum : public CDisplaySpectrum {
public:
    using CDisplaySpectrum::m_processor;
};

// A complete spectral display with its ring. Its unit of work is a line of kPacketsPerLine
// packets, so acquireLine takes the place of the acquire(n) of the M roads.
class SpectrumRoad {
public:
    SpectrumRoad()
        : m_variables("/tmp/spectrumbenchXXXXXX", URect(0, 0, kSweepDisplayBenchWidth, kSweepDisplayBenchHeight),
                      {{"Scroll Type", 1}, {"Lrp", kPrp * kPacketsPerLine}, {"Prp", kPrp}, {"Live", 1},
                       {"Gate Size", kGateMicrons}, {"PW Tx Freq", 5000000}, {"Frames Before Skip", 1},
                       {"Doppler Digital Gain Range", 20}, {"Gamma", 100}, {"Saturation Level", 255}})
    {
        // Flow at a tenth of the PRF over a little noise, on a 5 MHz carrier at 20 MHz.
        std::uint32_t seed = 11;
        // Each packet is 0.628 rad further on, so ten make a full turn and packet 10 can be packet
        // 0 again without a jump in the flow's phase. A different number of packets would need
        // another step, and the divisor in packet() changed with it.
        for (int k = 0; k < static_cast<int>(std::size(m_packets)); ++k) {
            auto& packet = m_packets[static_cast<std::size_t>(k)];
            packet.assign(kGateSamples, 0);
            for (int i = 0; i < kGateSamples; ++i) {
                // Unsigned arithmetic wraps by definition, and the fixed start value gives the
                // same noise on every run. The seed carries on from packet to packet, so they do
                // not share one noise pattern.
                seed = seed * 1664525u + 1013904223u;
                const double flow = 300.0 * std::cos(i * 1.5707963 + k * 0.628);
                // The remainder is 0..39, so the noise runs from -20 to 19. It is added to the
                // double first, so subtracting 20 cannot wrap as it would in unsigned arithmetic.
                // The sum stays within about 320 either way.
                packet[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(flow + (seed >> 16) % 40 - 20);
            }
        }
        // Frame size in bytes, and room for four lines of packets: 4 * 16 = 64.
        m_ring.size(kGateSamples * 2, 4 * kPacketsPerLine);

        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kSweepDisplayBenchWidth + 20, kSweepDisplayBenchHeight + 20), nullptr, 0);
        m_display = new BenchDisplaySpectrum;
        DisplayInfo info;
        info.m_id = "Spectrum bench";
        info.m_type = DISPLAY_SPECTRUM;
        m_display->Create(info, m_variables.assigned(), &m_parent);
        m_display->AddCineBlock(udtPWSpectrum, &m_ring.block());
        m_display->Update(true);
    }
    ~SpectrumRoad() { m_display->DestroyWindow(); }
    // One line's packets into the cine.
    void acquireLine(int line)
    {
        for (int k = 0; k < kPacketsPerLine; ++k) {
            const int n = line * kPacketsPerLine + k;
            m_ring.write(packet(n).data(), static_cast<short>(n & 0x3FFF));
        }
    }
    // The divisor must equal the length of m_packets.
    const std::vector<std::int16_t>& packet(int n) const { return m_packets[static_cast<std::size_t>(n) % 10]; }
    BenchDisplaySpectrum& display() { return *m_display; }

private:
    BenchVariables m_variables;
    CWnd m_parent;
    BenchDisplaySpectrum* m_display = nullptr;
    std::vector<std::int16_t> m_packets[10];
    BenchRing m_ring;
};

// An iteration is one line here too, but stands for 16 packets, so frames/s is 16 times lines/s.
void countSpectralLines(benchmark::State& state)
{
    const auto lines = static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(lines * kPacketsPerLine, benchmark::Counter::kIsRate);
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
}

void oursSpectrumProcess(benchmark::State& state, int linesPerWrite)
{
    SpectrumRoad road;
    BenchDisplaySpectrum& display = road.display();
    int line = 0;
    for (auto _ : state) {
        state.PauseTiming();
        road.acquireLine(line++);
        state.ResumeTiming();
        if (!display.NeedsUpdate()) {
            state.SkipWithError("no pending frame");
            break;
        }
        // As in the sweep benchmark, any change of position counts as a line made, so a return to
        // the start is accepted.
        const int before = display.GetCurrentLine();
        display.Process();
        display.UpdateBuffers();
        if (display.GetCurrentLine() == before) {
            state.SkipWithError("the display made no line");
            break;
        }
        // line was raised when the packets were acquired, so with 16 the first write comes after
        // the 16th line, not on the first pass.
        if (linesPerWrite > 0 && line % linesPerWrite == 0)
            benchmark::DoNotOptimize(display.GetBitmapDataPtr());
        benchmark::ClobberMemory();
    }
    countSpectralLines(state);
}

void chainSpectrum(benchmark::State& state)
{
    SpectrumRoad road;
    const PWProcessor& source = road.display().m_processor;
    PWProcessor pw;
    pw.SetImageDimensions(kSweepDisplayBenchWidth, kSweepDisplayBenchHeight);
    // The mode and the records are taken from the display's processor before CalcAll, so this
    // processor works with the same settings as the display.
    pw.SetPWMode(source.GetPWMode());
    SpectralRecords::Of(source).GiveTo(pw);
    pw.CalcAll();
    std::vector<std::int16_t> packets[kPacketsPerLine];
    int line = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < kPacketsPerLine; ++k)
            packets[k] = road.packet(line * kPacketsPerLine + k);
        ++line;
        state.ResumeTiming();
        // Read before the packets go in, because the position may have moved on once they complete
        // a line; the same c then names the column to convert below.
        const int c = pw.GetCurrentLine();
        int lines = 0;
        // The return values are added up over the 16 packets and must come to exactly 1. Zero
        // would mean that no line was finished, and more than one that ScanConvertFFT of column c
        // alone left some out.
        for (const auto& packet : packets)
            lines += pw.Process(reinterpret_cast<const unsigned char*>(packet.data()), true, c, false);
        if (lines != 1) {
            state.SkipWithError("the spectral chain made no line");
            break;
        }
        pw.ScanConvertFFT(c, c + 1);
        benchmark::ClobberMemory();
    }
    countSpectralLines(state);
}

void oursSpectrumScrollDraw(benchmark::State& state)
{
    SpectrumRoad road;
    BenchDisplaySpectrum& display = road.display();
    CClientDC dc(&display);
    // 300 lines are 4800 packets, all processed before the timing starts; the loop after it then
    // draws this one state again and again.
    for (int line = 0; line < 300; ++line) {
        road.acquireLine(line);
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

// The benchmark macros take plain function names.
void oursMProcess(benchmark::State& state, int linesPerWrite)
{
    oursSweepProcess<MRoad>(state, linesPerWrite);
}

void oursColourMProcess(benchmark::State& state, int linesPerWrite)
{
    oursSweepProcess<ColourMRoad>(state, linesPerWrite);
}

} // namespace

// Name() replaces the name built from the function and the capture label, so "live" and "drawn" do
// not show in the results. UseRealTime bases the rates on wall time, which also covers time spent
// in other threads.
BENCHMARK_CAPTURE(oursMProcess, live, 0)->Name("ours/m_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(oursMProcess, drawn, kLinesPerDraw)
    ->Name("ours/m_display/process_with_pixels")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
// The reference entries share the rest of their name with the ours entries, so a display's full
// pass can be set against its processor alone.
BENCHMARK(chainM)->Name("reference/m_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(oursMScrollDraw)->Name("ours/m_display/scroll_draw")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(oursColourMProcess, live, 0)->Name("ours/colour_m_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(oursColourMProcess, drawn, kLinesPerDraw)
    ->Name("ours/colour_m_display/process_with_pixels")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(chainColourM)->Name("reference/colour_m_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(oursSpectrumProcess, live, 0)->Name("ours/spectrum_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
// Differs from the entry above only in the pixel writes every kLinesPerDraw lines, so the gap
// between the two is the mean cost of those writes per line.
BENCHMARK_CAPTURE(oursSpectrumProcess, drawn, kLinesPerDraw)
    ->Name("ours/spectrum_display/process_with_pixels")
    ->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(chainSpectrum)->Name("reference/spectrum_display/process")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(oursSpectrumScrollDraw)->Name("ours/spectrum_display/scroll_draw")->Unit(benchmark::kMicrosecond)->UseRealTime();
