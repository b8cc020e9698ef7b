// Entry point of bench_lumbo: the SDK's frame road on the factory's default
// board (auto-run on, B mode, frames of 128 lines x 2048 samples). Measures
// the collector's copy of frames from DMA memory into the cine ring against
// memcpy of the same bytes, the XRGB image export of a 1024 x 768 display
// against memcpy of its bytes, and the images per second that reach the
// display callback at 640 x 480.

#include "BenchReporter.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/CDisplay.h"
#include "lumbo/Collector.h"
#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "seqbuild/CSequencerVariables.h"
#include "seqbuild/SequencerB.h"
#include "sysutil/CineBlock.h"
#include "sysutil/DataBlock.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"
#include "variables/CVariableCollection.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The B display's own settings: 128 lines of 1024 RF samples at 10 MHz, less
// than a sequencer frame holds.
const char kDisplays[] = R"(<displays><display id="b" name="b" type="B"><variables>
<variable id="Exists" type="boolean" value="true"/>
<variable id="B Image Rect" type="rectangle" value="[R] 0, 256, 1, 127"/>
<variable id="B Line Density" type="integer" value="128"/>
<variable id="B Sampling Freq" type="integer" value="10000000"/>
<variable id="Top Frequency" type="integer" value="5000000"/>
<variable id="Bottom Frequency" type="integer" value="5000000"/>
<variable id="Cutoff Frequency" type="integer" value="25"/>
<variable id="iqFilterTapSize" type="integer" value="16"/>
<variable id="TGC Digital Gain Min Amp in dB" type="integer" value="0"/>
<variable id="TGC Digital Gain Range in dB" type="integer" value="20"/>
<variable id="DynRange 1" type="integer" value="70"/>
<variable id="New Reject Level" type="integer" value="20"/>
<variable id="B IQ Fast Processing" type="integer" value="1"/>
<variable id="Color Mode" type="integer" value="-1"/>
<variable id="User TGC Sensitivity" type="integer" value="0"/>
<variable id="Map Center" type="integer" value="128"/>
</variables></display></displays>)";

class ImagingStore : public CVariableCollection {
public:
    bool SetText(const char* id, const std::wstring& text)
    {
        CVariableBase* variable = FindVariable(id, false);
        return variable && SetValueString(variable, text, this);
    }
};

KvzProbe linearProbe()
{
    KvzProbe probe;
    probe.m_id = 1; // the default board's connector 0
    probe.m_type = 2;
    probe.m_numberOfElements = 128;
    probe.m_pitch = 300;
    probe.m_radius = 0;
    probe.m_transmitOffset = 0.0;
    probe.m_pinOffset = 0;
    probe.m_muxWrapRx = 0;
    probe.m_biplane = false;
    return probe;
}

// The collector, the processor and a B display over a B sequencer on the
// default board, as the SDK sets them up.
class FrameRoad {
public:
    explicit FrameRoad(int width, int height)
    {
        folder = fs::temp_directory_path() / ("lumbo-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder / "presets");
        fs::create_directories(folder / "settings");
        const fs::path fixtures = fs::path(KVZ_BENCH_FIXTURES) / "seqbuild";
        for (const char* name : {"imaging.lst.xml", "imaging.set.xml"})
            fs::copy_file(fixtures / name, folder / "presets" / name, fs::copy_options::overwrite_existing);
        fs::copy_file(fixtures / "sequencer.xml", folder / "settings" / "sequencer.xml",
                      fs::copy_options::overwrite_existing);
        std::ofstream(folder / "settings" / "displays.xml") << kDisplays;
        kvzPath::setPath(kvzPath::PresetRoot, (folder / "presets").wstring() + L"/");
        kvzPath::setPath(kvzPath::Settings, (folder / "settings").wstring() + L"/");

        const char* why = setUp(width, height);
        ok = why == nullptr;
        error = why ? why : "";
    }

    // Why the road could not be set up; null when it was.
    const char* setUp(int width, int height)
    {
        if (!store.LoadVariablesList(SOURCE_IMAGING, false, nullptr) || !store.LoadDefaultValues(SOURCE_IMAGING) ||
            !store.SetText("B Image Rect", L"[R] 0, 2048, 0, 127") ||
            !vars.Load(SEQ_IMAGING, {{SOURCE_IMAGING, &store}}))
            return "the sequencer variables did not load";
        driver = KvzDriverFactory::newDriver(3);
        if (!driver)
            return "no driver";
        driver->setHardwareConfig(3, 5, 64);
        if (!driver->InitHW(false))
            return "the board did not start";

        lumbo::LumboState& state = lumbo::LumboState::Get();
        state.displays = std::make_unique<lumbo::Displays>();
        state.collector = std::make_unique<lumbo::Collector>();
        collector = state.collector.get();
        displays = state.displays.get();
        displays->Load();
        if (!collector->Setup(displays, driver->getWinDriverHandle(),
                              static_cast<std::uint32_t>(driver->getCardHandle()), 0x3000000, 0x2000000))
            return "the collector's memories were refused";
        seq.SetVariables(&vars);
        if (!seq.Create(&collector->GetDmaMemory(), &collector->GetCineMemory(), &probe))
            return "the B sequencer was not made";
        if (!seq.UpdateSequencing(true))
            return "the B sequencer did not sequence";
        if (!displays->Create(0, &probe))
            return "no display";
        collector->SetSequencer(&seq);
        collector->ResetAcquisition();
        displays->At(0)->AddCineBlock(rf().GetCineBlock());
        if (lumboSetDisplayDimensions(0, width, height) != 1)
            return "the display refused its size";
        lumboSetDisplayCallback(0, &FrameRoad::onImage, this);
        lumboSetRawDataCallback(&FrameRoad::onFrame, this);
        return nullptr;
    }
    ~FrameRoad()
    {
        stop();
        lumbo::LumboState::Get().Reset();
        if (driver)
            driver->closeHW();
        KvzDriverFactory::destroyInstance();
        kvzPath::setPath(kvzPath::PresetRoot, L"");
        kvzPath::setPath(kvzPath::Settings, L"");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void start()
    {
        seq.SetupForTransfer(true);
        driver->setAcquisitionDisabled(false);
        collector->Start();
        running = driver->run(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(seq.GetFirstDMAAddr())),
                              false);
    }
    void stop()
    {
        if (running)
            driver->stop();
        running = false;
        if (collector) {
            collector->Stop();
            collector->Wait();
        }
    }
    // Waits until the display callback has been called n times in all;
    // false after a second without an image.
    bool waitImages(long n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 1s, [&] { return images >= n; });
    }
    bool waitFrames(long n)
    {
        for (int i = 0; i < 10000 && frames.load() < n; ++i)
            std::this_thread::sleep_for(1ms);
        return frames.load() >= n;
    }

    DataBlock& rf() const { return *seq.DataBlockByType(udtRF, 0); }

    bool ok = false;
    const char* error = "";
    long images = 0;
    std::atomic<long> frames{0};
    lumbo::Collector* collector = nullptr;

private:
    static void onImage(void* user, int, int)
    {
        auto* self = static_cast<FrameRoad*>(user);
        std::lock_guard lock(self->mutex);
        ++self->images;
        self->changed.notify_all();
    }
    static void onFrame(void* user, void*, int, unsigned) { ++static_cast<FrameRoad*>(user)->frames; }

    fs::path folder;
    ImagingStore store;
    CSequencerVariables vars;
    KvzDriverBase* driver = nullptr;
    KvzProbe probe = linearProbe();
    SequencerB seq;
    lumbo::Displays* displays = nullptr;
    bool running = false;
    std::mutex mutex;
    std::condition_variable changed;
};

// Images that reach the display callback while the board images.
void ours_ImagesDelivered640x480(benchmark::State& state)
{
    FrameRoad road(640, 480);
    if (!road.ok) {
        state.SkipWithError(road.error);
        return;
    }
    road.start();
    long wanted = 0;
    for (auto _ : state)
        if (!road.waitImages(++wanted)) {
            state.SkipWithError("no image within a second");
            break;
        }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A still frame road at 1024 x 768, shared by the copy and export runs so
// that both sides of each pair work on the same frames: frames 0 .. n - 1
// in the first slots, the display's image of one of them.
struct StillRoad {
    StillRoad() : road(1024, 768)
    {
        if (!road.ok)
            return;
        road.start();
        ready = road.waitFrames(24) && road.waitImages(1);
        road.stop();
        road.frames = 0;
        retake();
        frames = road.frames.load();
        size = road.rf().GetFrameSize() - 4;
    }
    // The first pass takes the first frame, the second every frame behind it.
    void retake()
    {
        road.rf().Clear();
        road.collector->Collect();
        road.collector->Collect();
    }

    FrameRoad road;
    bool ready = false;
    long frames = 0;
    unsigned size = 0;
};

std::unique_ptr<StillRoad> stillRoad;

StillRoad* still(benchmark::State& state)
{
    if (!stillRoad)
        stillRoad = std::make_unique<StillRoad>();
    if (!stillRoad->ready) {
        state.SkipWithError(stillRoad->road.ok ? "no frames from the board" : stillRoad->road.error);
        return nullptr;
    }
    return stillRoad.get();
}

// The frames taken again from the block start: the collector's pass over
// the DMA memory, copying each into the ring.
void ours_CollectorCopy(benchmark::State& state)
{
    StillRoad* s = still(state);
    if (!s)
        return;
    for (auto _ : state)
        s->retake();
    state.SetBytesProcessed(state.iterations() * s->frames * s->size);
    state.counters["frames"] = static_cast<double>(s->frames);
    state.counters["lines"] = s->road.rf().GetNumLines();
    state.counters["line bytes"] = s->road.rf().GetLineSize();
}

void reference_CollectorCopy(benchmark::State& state)
{
    StillRoad* s = still(state);
    if (!s)
        return;
    const DataBlock& rf = s->road.rf();
    std::vector<unsigned char> ring(static_cast<std::size_t>(s->frames) * s->size);
    for (auto _ : state) {
        for (long f = 0; f < s->frames; ++f)
            std::memcpy(ring.data() + f * s->size, rf.GetBegin() + f * rf.GetFrameSize() + 4, s->size);
        benchmark::DoNotOptimize(ring.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * s->frames * s->size);
    state.counters["frames"] = static_cast<double>(s->frames);
    state.SetLabel("different work: the frames copied, no board, no collector");
}

void ours_BwImage1024x768(benchmark::State& state)
{
    if (!still(state))
        return;
    std::vector<std::uint32_t> image(1024 * 768);
    void* buffer = image.data();
    for (auto _ : state) {
        if (lumboGetBwImage(0, &buffer, 1) != 1) {
            state.SkipWithError("no image");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size() * 4));
}

void reference_BwImage1024x768(benchmark::State& state)
{
    std::vector<std::uint32_t> source(1024 * 768, 0x00808080), image(1024 * 768);
    for (auto _ : state) {
        std::memcpy(image.data(), source.data(), image.size() * 4);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size() * 4));
    state.SetLabel("different work: one image copied, nothing mapped");
}

} // namespace

// The whole-loop benchmarks start the SDK for real, over what the still
// road set up by hand.
void releaseStillFrameRoad()
{
    stillRoad.reset();
}

BENCHMARK(ours_ImagesDelivered640x480)
    ->Name("ours/ImagesDelivered640x480")
    ->Iterations(240)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ours_CollectorCopy)->Name("ours/CollectorCopy")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(reference_CollectorCopy)->Name("reference/CollectorCopy")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ours_BwImage1024x768)->Name("ours/BwImage1024x768")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(reference_BwImage1024x768)->Name("reference/BwImage1024x768")->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    static int qtArgc = 0;
    QCoreApplication app(qtArgc, nullptr);
    const int result = kvzbench::runBenchmarks(argc, argv, "ours/",
                                   "The imaging SDK's frame road on the default board; ours against memcpy of "
                                   "the same bytes (goals: the collector's copy within 1.2x, the XRGB export "
                                   "within 2x; at least 60 images/s at 640 x 480):");
    stillRoad.reset();
    return result;
}
