// Saves a frozen B cine of 300 frames, each 800 x 600, as a 1024 x 768
// uncompressed clip through CZoneCineStore (the display copy, the frame walk,
// the cine bar of the copied cine zone and the composing writer), against
// the same buffers fed straight to the writer's composing AddFrame, in the
// same run; a memcpy of one 1024 x 768 frame per frame gives the floor.
// The B copy's own image processing is left out: its saved image is one row
// of the copied frame repeated, so what is measured is the store's work.
// Goal on one core: the save at 30 frames/s (real time) or more.

#include "Display/CDisplay.h"
#include "Display/DisplayFactory.h"
#include "Zones/CZoneCineAdvanced.h"
#include "Zones/CZoneCineStore.h"
#include "Zones/ZoneInfo.h"
#include "commonui/CCineStoreAVI.h"
#include "platform/ProfileStore.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CWnd.h"
#include "sysutil/CineBlock.h"
#include "sysutil/sysutil.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kStoreFrames = 300;
constexpr int kImageW = 800;
constexpr int kImageH = 600;
constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
// 800 pixels of 4 bytes make 3200 bytes, which is also the line size the cine block is set up
// with. The copy in ProcessCineStore relies on the two being equal.
constexpr int kRowBytes = kImageW * 4;

// The image spans columns 112 to 912, which leaves 112 free on either side of the 1024-wide
// screen.
const CRect kImageRect(112, 40, 112 + kImageW, 40 + kImageH);
const CRect kBarRect(0, 700, kScreenW, 740);

// The B display and its copies: the saved image is the copied frame's row
// on every line.
class StoreBenchDisplay : public CDisplay {
public:
    // Fetches the stored row of the asked frame and repeats it over the 600 lines of m_image. When
    // no row comes back, the image keeps the previous frame and the call still reports success.
    bool ProcessCineStore(int, int offset, int, int) override
    {
        const unsigned char* row = nullptr;
        int lineSize = 0;
        int lines = 0;
        GetPreProcessFrame(row, offset, 0, lineSize, lines);
        if (row)
            for (int y = 0; y < kImageH; ++y)
                std::memcpy(m_image.data() + std::size_t(y) * kImageW, row, kRowBytes);
        return true;
    }
    unsigned char* GetBitmapDataPtr() override { return reinterpret_cast<unsigned char*>(m_image.data()); }

private:
    // Sized once and never resized, so the pointer from GetBitmapDataPtr stays valid as long as
    // the display lives.
    std::vector<std::uint32_t> m_image = std::vector<std::uint32_t>(std::size_t(kImageW) * kImageH, 0);
};

// A plain function, because the factory takes its maker as a function pointer. The caller receives
// ownership of the new display.
CDisplay* makeStoreBenchDisplay()
{
    return new StoreBenchDisplay();
}

struct StoreScratch {
    std::filesystem::path folder;
    StoreScratch()
    {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kvzstorebenchXXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        // The folder must be switched before the codec is written, so that the setting lands in
        // the scratch profile and not in the one used otherwise.
        platform::ProfileStore::setFolder(folder);
        sysutil::WriteProfileStringW(L"Settings\\Capture", L"RecordCodec", L"Uncompressed");
    }
    ~StoreScratch()
    {
        platform::ProfileStore::setFolder({});
        // The error_code overload reports a failed removal through its argument instead of
        // throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::wstring clip() const { return (folder / "clip.avi").wstring(); }
};

// The screen, the frozen cine of 300 frames in its block, the display over
// it and the cine zone reviewing it.
struct FrozenCine {
    // Room for 302 records of 3206 bytes, 968212 in all. The block works in this memory without
    // owning it, so the vector is declared first and is destroyed after the block.
    FrozenCine() : memory(std::size_t(kStoreFrames + 2) * (kRowBytes + 6))
    {
        // The display member already exists by now, made directly with new. The replaced maker
        // serves B displays that the factory creates later, and the old one is kept for the
        // destructor.
        previous = DisplayFactory::ReplaceMaker(DISPLAY_B, &makeStoreBenchDisplay);
        block.Resize(memory.data(), static_cast<unsigned>(memory.size()));
        block.SetupFrames().SetLines(1).SetLineSize(kRowBytes).SetLastFrameId(16000);
        std::vector<std::uint32_t> row(kImageW);
        for (int frame = 0; frame < kStoreFrames; ++frame) {
            // The frame number sits above bit 16 and the column in the low bits: frame 5, column
            // 300 gives 0xFF05012C. From frame 256 on, bit 24 merges into the full top byte, so
            // frame 256 has the same row as frame 0.
            for (int x = 0; x < kImageW; ++x)
                row[x] = 0xFF000000u | std::uint32_t(frame) << 16 | std::uint32_t(x);
            block.WriteFrame(reinterpret_cast<const unsigned char*>(row.data()), block.GetDataSize(), short(frame),
                             0, false);
        }
        host.CreateEx(0, nullptr, L"screen", WS_VISIBLE, CRect(0, 0, kScreenW, kScreenH), nullptr, 0);
        DisplayInfo info;
        info.m_id = "B 1";
        info.m_type = DISPLAY_B;
        display->Create(info, nullptr, nullptr);
        display->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kImageW, kImageH), &host, 0);
        // The display gets the address of the block, which therefore has to outlive the link; the
        // destructor removes it first.
        display->AddCineBlock(static_cast<uData>(4), &block);
        ZoneInfo zone;
        zone.id = "cine";
        zone.type = ZONE_CINE;
        cine = std::make_unique<CZoneCineAdvanced>(zone);
        mask.CreateBitmap(kScreenW, kScreenH, 1, 1, nullptr);
        BITMAP bits{};
        mask.GetBitmap(&bits);
        // The mask was created without initial bits, so it is cleared explicitly. The buffer is
        // sized from the bitmap's reported row width, which includes any padding of the 1-bit
        // rows.
        const std::vector<unsigned char> black(std::size_t(bits.bmWidthBytes) * kScreenH, 0);
        mask.SetBitmapBits(black.size(), black.data());
        const std::vector<std::uint32_t> grey(std::size_t(kScreenW) * kScreenH, 0xFF202020u);
        screen.CreateBitmap(kScreenW, kScreenH, 1, 32, grey.data());
        // The overlay's place on the screen is the bar at y 700 to 740; its first region has the
        // same 1024 x 40 size but starts at the origin.
        rects = {{CSE_FIRST_IMAGE, kImageRect},
                 {CSE_OVERLAY, kBarRect},
                 {CSE_OVERLAY_REGION1, CRect(0, 0, kScreenW, kBarRect.Height())}};
    }
    // The order matters: the zone goes first, the display then lets go of the block while its
    // memory still exists, and the display is released before its parent window. Restoring the
    // maker keeps the replacement from reaching later users of the factory.
    ~FrozenCine()
    {
        cine.reset();
        display->RemoveCineBlocks();
        display.reset();
        host.DestroyWindow();
        DisplayFactory::ReplaceMaker(DISPLAY_B, previous);
    }
    // Opens a new writer on the scratch clip, or returns null when the storage cannot be set up,
    // which both callers check. The writer is given the address of the screen bitmap, so this
    // object should outlive it.
    std::shared_ptr<CCineStoreAVI> openWriter(const StoreScratch& scratch)
    {
        auto writer = std::make_shared<CCineStoreAVI>();
        if (!writer->InitStorage(scratch.clip().c_str(), &screen, kScreenW, kScreenH, rects, 32))
            return nullptr;
        return writer;
    }

    std::vector<unsigned char> memory;
    CineBlock block;
    CWnd host;
    // Deletes itself with its window.
    DisplayFactory::DisplayPtr display{new StoreBenchDisplay()};
    std::unique_ptr<CZoneCineAdvanced> cine;
    CBitmap mask;
    CBitmap screen;
    CCineStoreAVI::RectMap rects;
    DisplayFactory::Maker previous = nullptr;
};

void BM_CineStoreSave(benchmark::State& state)
{
    // Declared before the cine so that it is destroyed after it: the scratch profile is still in
    // place while the zone and the display shut down.
    StoreScratch scratch;
    FrozenCine frozen;
    for (auto _ : state) {
        auto writer = frozen.openWriter(scratch);
        auto store = std::make_unique<CZoneCineStore>();
        store->SetModeID(0);
        store->SetBFrameRate(30.0);
        store->SetRectVector(frozen.rects);
        // The null test comes first, so a failed writer is never handed to the store. The frame
        // range includes both ends, hence 299 as the last index.
        if (!writer ||
            !store->InitCINEStore(writer, frozen.mask, 0, kStoreFrames - 1, {frozen.display.get()}, frozen.cine.get())) {
            state.SkipWithError("the save did not start");
            break;
        }
        // Once the save has started, the store must outlive this scope, so ownership is given up
        // without deleting it. On a failed start the unique_ptr still frees it.
        store.release();
        // Waiting inside the loop makes the iteration cover the complete save and not just its
        // start. It also ends the save before the next iteration opens the same clip path again.
        CZoneCineStore::JoinSaveThreads();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kStoreFrames, benchmark::Counter::kIsRate);
}
// Wall time is needed because the save runs on its own thread, which the calling thread's CPU time
// would miss. Three iterations write 900 frames.
BENCHMARK(BM_CineStoreSave)->Name("ours/cinestore")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CineStoreWriterAlone(benchmark::State& state)
{
    StoreScratch scratch;
    FrozenCine frozen;
    // The writer is driven without a store here, so the display's own mask is prepared by hand
    // before GetMaskBitmap is used in the loop.
    frozen.display->CopyOverlayMask(frozen.display.get(), &frozen.mask);
    std::vector<std::uint32_t> bar(std::size_t(kBarRect.Width()) * kBarRect.Height(), 0xFF404040u);
    for (auto _ : state) {
        auto writer = frozen.openWriter(scratch);
        if (!writer) {
            state.SkipWithError("the writer did not open");
            break;
        }
        for (int frame = 0; frame < kStoreFrames; ++frame) {
            // Rebuilds the image through the same display code that the save uses, so this cost is
            // present in both measurements.
            frozen.display->ProcessCineStore(0, frame, kStoreFrames, 0);
            auto* image = reinterpret_cast<std::uint32_t*>(frozen.display->GetBitmapDataPtr());
            CBitmap& mask = frozen.display->GetMaskBitmap();
            if (!writer->AddFrame(image, nullptr, bar.data(), nullptr, nullptr, mask, mask, false, false, false,
                                  false))
                state.SkipWithError("a frame was refused");
        }
        // Closing the clip is part of the timed iteration, and the next iteration opens a new
        // writer on the same path.
        writer->EndStorage();
    }
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kStoreFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CineStoreWriterAlone)
    ->Name("reference/cinestore")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CineStoreFrameCopy(benchmark::State& state)
{
    std::vector<std::uint32_t> from(std::size_t(kScreenW) * kScreenH, 0xFF102030u);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        // Copies 1024 * 768 * 4 = 3145728 bytes. Both buffers were filled beforehand, so
        // first-touch page faults stay out of the timing.
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CineStoreFrameCopy)->Name("memcpy/cinestore-frame");

} // namespace
