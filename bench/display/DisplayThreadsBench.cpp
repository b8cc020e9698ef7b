// The threaded display road: the collection's processing and drawing threads
// run one B display (convex probe, 256 lines of 4096 RF samples, 800 x 600
// window) made from a displays.xml, while a producer thread writes frames
// into the display's cine block and sets data-ready as the acquisition does.
//
// - at 60 Hz: frames shown per second, frames dropped, and the latency from
//   data-ready to the end of the drawing pass that shows the frame (median,
//   99th percentile; the drawing thread's passes are seen by a watcher that
//   polls every 0.2 ms, so the figures carry up to that much on top);
// - unthrottled: the time per shown frame while the producer writes as fast
//   as it can, against the image chain alone (BProcessor::Process and
//   MergeToXRGB on one thread, same frames and records): processing and
//   drawing overlap on two threads, and the B display's processor shares
//   each frame's envelope detection and scan conversion with its helper
//   thread, so the road should keep up with it.

#include "ConvexFrames.h"

#include "Display/CDisplayB.h"
#include "Display/CDisplayCollection.h"
#include "Display/IDisplayCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "platform/NamedObjects.h"
#include "sysutil/kvzPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace benchframes;
using Clock = std::chrono::steady_clock;

// Opens the records of a B display made by the factory.
struct Records : CDisplayB {
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorTable;
    using CDisplayB::TakeRecords;
};

std::string text(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

// Counts processed frames and remembers when the newest one was written.
class Watch : public IFrameListener {
public:
    void OnNewImageFrameArrive(IDisplay&) override
    {
        shownWrittenAt.store(lastWrittenAt.load());
        processed.fetch_add(1);
        processed.notify_all();
    }
    std::atomic<long long> lastWrittenAt{0};
    std::atomic<long long> shownWrittenAt{0};
    std::atomic<int> processed{0};
};

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The collection with its one B display on an offscreen window.
class ThreadedRoad {
public:
    ThreadedRoad()
    {
        char folder[] = "/tmp/displaythreadsbenchXXXXXX";
        m_folder = mkdtemp(folder);
        writeList("imaging.lst.xml", "<variable id=\"mode id\" type=\"string\"/>"
                                     "<variable id=\"base mode\" type=\"string\"/>"
                                     "<variable id=\"frame rate\" type=\"integer\"/>");
        m_modesFile.open((m_folder / "imaging.lst.xml").wstring(), true);
        m_modes.LoadVariables(m_modesFile.getRootElement(), SOURCE_IMAGING, nullptr);
        writeList("system.lst.xml", "<variable id=\"freezestatus\" type=\"integer\"/>");
        m_systemFile.open((m_folder / "system.lst.xml").wstring(), true);
        m_system.LoadVariables(m_systemFile.getRootElement(), SOURCE_SYSTEM, nullptr);
        CDisplay::m_modevariables = &m_modes;
        CDisplay::m_systemvariables = &m_system;
        VariableReader::m_probe = &m_probe;
        writeDisplays();
        kvzPath::setPath(1, m_folder.wstring());

        m_parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, kWindowWidth + 400, kWindowHeight + 100),
                          nullptr, 0);
        m_collection = CDisplayCollection::GetInstance();
        m_collection->Initialize();
        IDisplayCollection::AddFrameListener(&watch);
        m_collection->Create(m_modes, &m_parent, false);
        display()->Update(true);
        const std::size_t bytes = std::size_t(kLines) * kRfSamples * 2;
        m_memory.resize(8 * (bytes + 64));
        m_block.Resize(m_memory.data(), static_cast<unsigned>(m_memory.size()));
        m_block.SetupFrames().SetLines(1).SetLineSize(static_cast<unsigned>(bytes)).SetLastFrameId(16000);
        display()->AddCineBlock(udtRF, &m_block);
        m_frames = {rfFrame(kLines, kRfSamples, 0), rfFrame(kLines, kRfSamples, 1)};
    }
    ~ThreadedRoad()
    {
        IDisplayCollection::RemoveFrameListener(&watch);
        m_collection->Terminate();
        CDisplayCollection::DestroyInstance();
        CDisplay::m_modevariables = nullptr;
        CDisplay::m_systemvariables = nullptr;
        VariableReader::m_probe = nullptr;
        kvzPath::setPath(1, L"");
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    CDisplay* display() const { return m_collection->GetAt(0); }
    CDisplayCollection& collection() const { return *m_collection; }
    const KvzProbe& probe() const { return m_probe; }
    const std::vector<std::int16_t>& frame(int n) const { return m_frames[n % 2]; }

    // What the acquisition does for one frame.
    void acquire(int n)
    {
        {
            CriticalSectionLock lock(m_block.GetCriticalSection());
            m_block.WriteFrame(reinterpret_cast<const unsigned char*>(frame(n).data()), m_block.GetDataSize(),
                               static_cast<short>(n & 0x7FFF), 0, false);
        }
        watch.lastWrittenAt.store(nowNs());
        platform::named::setEvent(CDisplayCollection::GetDataReadyEventHandle());
    }

    Watch watch;

private:
    void writeList(const char* name, const std::string& variables)
    {
        std::ofstream(m_folder / name) << "<list><variables>" << variables << "</variables></list>\n";
    }
    void writeDisplays()
    {
        const URect image(0, kTop, kLines - 1, kTop + kImageSamples);
        UPoint microns, origin;
        fitSector(image, m_probe, microns, origin);
        std::ostringstream xml;
        xml << "<displays><display id=\"B 1\" name=\"B\" type=\"B\"><variables>\n";
        auto put = [&](const char* id, const char* type, const std::string& value) {
            xml << "<variable id=\"" << id << "\" type=\"" << type << "\" value=\"" << value << "\"/>\n";
        };
        put("Display Rectangle", "rectangle", text(URect(0, 0, kWindowWidth, kWindowHeight).ToString()));
        put("Exists", "boolean", "true");
        put("B Image Rect", "rectangle", text(image.ToString()));
        put("Microns", "point", text(microns.ToString()));
        put("Origin", "point", text(origin.ToString()));
        const std::pair<const char*, int> ints[] = {
            {"B Sampling Freq", kSamplingFrequency}, {"B Line Density", kLines}, {"iqFilterTapSize", 16},
            {"Cutoff Frequency", 25}, {"Top Frequency", 10000000}, {"Bottom Frequency", 10000000},
            {"User TGC Sensitivity", 0}, {"TGC Digital Gain Range in dB", 20}, {"New Reject Level", 20},
            {"DynRange 1", 70}, {"B IQ Fast Processing", 1}, {"Gamma", 100}, {"Map Center", 128},
            {"Color Mode", -1},
        };
        for (const auto& [id, value] : ints)
            put(id, "integer", std::to_string(value));
        xml << "</variables></display></displays>\n";
        std::ofstream(m_folder / "displays.xml") << xml.str();
    }

    std::filesystem::path m_folder;
    kvzXMLFile m_modesFile, m_systemFile;
    CModeVariableCollection m_modes{false};
    CSystemVariableCollection m_system;
    KvzProbe m_probe = convexProbe();
    CWnd m_parent;
    CDisplayCollection* m_collection = nullptr;
    std::vector<unsigned char> m_memory;
    CineBlock m_block;
    std::vector<std::vector<std::int16_t>> m_frames;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * double(values.size() - 1))];
}

void at60Hz(benchmark::State& state)
{
    ThreadedRoad road;
    constexpr int kFrames = 180;
    const auto period = std::chrono::microseconds(16667);
    for (auto _ : state) {
        std::vector<double> latencies;
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            std::uint64_t draws = road.collection().GetDrawPassCount();
            long long seen = 0;
            while (!done) {
                const std::uint64_t now = road.collection().GetDrawPassCount();
                if (now != draws) {
                    draws = now;
                    const long long written = road.watch.shownWrittenAt.load();
                    if (written != seen) {
                        seen = written;
                        latencies.push_back((nowNs() - written) / 1e6);
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const int before = road.watch.processed.load();
        const auto start = Clock::now();
        for (int n = 0; n < kFrames; ++n) {
            std::this_thread::sleep_until(start + n * period);
            road.acquire(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = true;
        watcher.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count() - 0.1;
        const int shown = road.watch.processed.load() - before;
        state.counters["shown/s"] = shown / seconds;
        state.counters["dropped"] = kFrames - shown;
        state.counters["latency_median_ms"] = percentile(latencies, 0.5);
        state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
    }
}

void unthrottled(benchmark::State& state)
{
    ThreadedRoad road;
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (int n = 0; !stop; ++n) {
            road.acquire(n);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    // The processor time of every thread of the process: per shown frame,
    // against the chain alone's, it tells whether the road is short of
    // work or short of processor.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        // Woken by the listener: a polling loop here would take processor
        // time from the road's own threads.
        const int before = road.watch.processed.load();
        road.watch.processed.wait(before);
    }
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    stop = true;
    producer.join();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["all_threads_cpu_ms/frame"] = cpuMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The same frames through a processor holding the display's records.
void chainAlone(benchmark::State& state)
{
    ThreadedRoad road;
    CDisplayB* display = static_cast<CDisplayB*>(road.display());
    BProcessor processor;
    processor.SetImageDimensions(kWindowWidth, kWindowHeight);
    Records::TakeRecords(processor, display->*(&Records::m_bProcessor), &road.probe());
    const std::int32_t* table = display->*(&Records::m_colorTable);
    const std::uint8_t* mask = (display->*(&Records::m_colorMask)).Ptr();
    std::vector<std::int32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    std::vector<std::int16_t> frame;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame = road.frame(n++);
        state.ResumeTiming();
        if (!processor.Process(reinterpret_cast<const std::uint8_t*>(frame.data()))) {
            state.SkipWithError("the B chain refused the frame");
            break;
        }
        processor.MergeToXRGB(pixels.data(), table, mask);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("different work: the chain and its merge on one thread; no cine block, no window drawn");
}

BENCHMARK(at60Hz)->Name("threads/display_threads/60hz")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(unthrottled)->Name("ours/display_threads/unthrottled")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chainAlone)->Name("reference/display_threads/unthrottled")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
