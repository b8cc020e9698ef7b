/*
 * Prepares a cine save on the calling thread and hands it to a thread of its own. InitCINEStore
 * copies each display's setup, then the cine zone, then the frames, because CopyFrames scales its
 * ranges by the frame counts of the first and last records. The new thread runs InvokeCINEStore,
 * which waits its turn at saveLock, calls StoreCine and deletes the store. A static list under
 * saveThreadsLock keeps the thread handles, so that a later InitCINEStore or JoinSaveThreads can
 * join them.
 */
#include "Zones/CZoneCineStore.h"

#include "Display/CDisplay.h"
#include "Zones/CZoneCine.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "foundation/CriticalSection.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

std::atomic<int> CZoneCineStore::m_nConcurrentSaves{0};

namespace {

// Held by every save thread for the whole of its save.
CriticalSection& saveLock()
{
    static CriticalSection lock;
    return lock;
}

// The save threads, joined as the library unloads; finished ones are joined
// whenever another starts, so that none lingers.
struct SaveThread {
    std::thread thread;
    // Set as the thread's last step; shared between the list entry and the thread, because the
    // store itself is already deleted by then.
    std::shared_ptr<std::atomic<bool>> done;
};

std::mutex& saveThreadsLock()
{
    static std::mutex lock;
    return lock;
}

std::list<SaveThread>& saveThreads()
{
    static std::list<SaveThread> threads;
    return threads;
}

bool isTimeLineDisplay(EDisplayType type)
{
    return type == DISPLAY_M || type == DISPLAY_SPECTRUM || type == DISPLAY_COLOR_M ||
           type == DISPLAY_VECTOR_DOPPLER;
}

// A frame of one display scaled into the other's frames; the last frame
// maps onto the last frame.
int scaledFrame(int frame, int from, int to)
{
    // Truncation would miss the end: with from 100 and to 250, frame 99 gives 247 by the division
    // below, but must give 249.
    if (frame == from - 1)
        return to - 1;
    return static_cast<int>(static_cast<double>(frame) / from * to);
}

} // namespace

CZoneCineStore::CZoneCineStore()
{
    ++m_nConcurrentSaves;
}

CZoneCineStore::~CZoneCineStore()
{
    Cleanup();
    const int before = m_nConcurrentSaves.fetch_sub(1);
    if (before < 1)
        kvzLogger::kvzLogHelper("src/Zones/ZoneCineStore", "CZoneCineStore::~CZoneCineStore", __LINE__,
                                kvzLogger::LOG_ERROR, 0)(
            L"Incorrect number of cine store instances: %d (should be >= 1)", before);
}

bool CZoneCineStore::CanSaveCine()
{
    // A store counts from its construction, not from the start of its thread, so this is asked
    // before one is made: with a limit of 1, one existing store gives false.
    return m_nConcurrentSaves.load() < sysutil::GetProfileIntW(L"Settings\\Capture", L"CineMaxSaves", 1);
}

void CZoneCineStore::SetCineZone(CineZonePtr zone)
{
    m_cineZone = std::move(zone);
}

CDisplay* CZoneCineStore::GetBDisplay() const
{
    return m_displays.empty() ? nullptr : m_displays.front().copy.get();
}

ImageRect CZoneCineStore::RectOf(CSE_TYPE key) const
{
    const auto found = m_rects.find(key);
    return found == m_rects.end() ? ImageRect() : found->second;
}

void CZoneCineStore::ShowResourceWarning(int line)
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !platform::isWindow(main->GetSafeHwnd()))
        return;
    BalloonMessageService(__FILE__, "CZoneCineStore::InitCINEStore", line, true, BalloonMessageService::eWarning)(
        GetStr("balloon.cineacquisition.header").str().c_str(), L"%s",
        GetStr("balloon.cineresrouceslow.msg").str().c_str());
}

bool CZoneCineStore::InitCINEStore(std::shared_ptr<CCineStoreAVI> writer, CBitmap& overlayMask, int firstFrame,
                                   int lastFrame, const std::vector<CDisplay*>& displays, CZoneCine* cineZone)
{
    if (!writer || !cineZone)
        return false;
    try {
        for (CDisplay* source : displays) {
            if (!source)
                return false;
            DisplayRecord record;
            record.copy = DisplayFactory::CreateDisplayObject(source->GetDisplayType());
            if (!record.copy)
                return false;
            record.frameCount = source->GetFrameCount();
            record.copy->CopyInit(source);
            record.copy->CopyOverlayMask(source, &overlayMask);
            m_displays.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        ShowResourceWarning(__LINE__);
        return false;
    }

    // Must come before CopyFrames, which asks m_cineZone which display firstFrame and lastFrame
    // refer to.
    cineZone->CopyToDisplayCineStore(this);
    m_writer = std::move(writer);

    // When this is false for a spectral cine, CopyFrames gives the kind of display not under
    // review an empty range.
    const bool together = m_hasSpectralCine &&
                          (m_modeId == 1 || m_modeId == 15 || m_modeId == 17 || m_specActiveSetting == 2);
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (!CopyFrames(displays[i], i, firstFrame, lastFrame, together))
            return false;

    CWnd* main = AfxGetMainWnd();
    m_mainWindow = main ? main->GetSafeHwnd() : nullptr;

    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(saveThreadsLock());
    auto& threads = saveThreads();
    for (auto it = threads.begin(); it != threads.end();) {
        if (!it->done->load())
            ++it;
        else {
            // The thread has only its exit left, so the wait under the lock is short. The join
            // must precede the erase, since destroying a joinable std::thread terminates the
            // program.
            it->thread.join();
            it = threads.erase(it);
        }
    }
    try {
        // Once the thread runs, the store may be deleted at any moment, so nothing after this may
        // touch a member.
        threads.push_back({std::thread([this, done] {
                               InvokeCINEStore(this);
                               done->store(true);
                           }),
                           done});
    } catch (const std::system_error&) {
        ShowResourceWarning(__LINE__);
        return false;
    }
    return true;
}

bool CZoneCineStore::CopyFrames(CDisplay* source, std::size_t index, int firstFrame, int lastFrame, bool together)
{
    int first = firstFrame;
    int last = lastFrame;
    if (m_hasSpectralCine && m_cineZone) {
        const int nB = m_displays.front().frameCount;
        const int nS = m_displays.back().frameCount;
        const bool timeLine = isTimeLineDisplay(source->GetDisplayType());
        const int reviewed = m_cineZone->GetActiveDisplay();
        // With nB 50 and nS 400, frames 10 to 49 under review become time-line frames 80 to 399,
        // 320 in all. Unmapped, the range 1 to 0 is empty and nothing is copied.
        if (reviewed == 0 && timeLine) {
            const bool mapped = together && nB > 0;
            first = mapped ? static_cast<int>(static_cast<double>(firstFrame) / nB * nS) : 1;
            last = mapped ? scaledFrame(lastFrame, nB, nS) : 0;
        } else if (reviewed == 1 && !timeLine) {
            const bool mapped = together && nS > 0;
            first = mapped ? static_cast<int>(static_cast<double>(firstFrame) * nB / nS) : 1;
            last = mapped ? scaledFrame(lastFrame, nS, nB) : 0;
        }
    }
    DisplayRecord& record = m_displays[index];
    if (first <= last && !source->CopyCineBlocks(record.copy.get(), first, last)) {
        ShowResourceWarning(__LINE__);
        return false;
    }
    record.first = first;
    record.copied = first <= last ? last - first + 1 : 0;
    return true;
}

unsigned CZoneCineStore::InvokeCINEStore(void* store)
{
    auto* self = static_cast<CZoneCineStore*>(store);
    CriticalSectionLock lock(saveLock());
    const bool saved = self->StoreCine();
    // Deleted while saveLock is still held, so the copies are freed and the count is given back
    // before the next save begins.
    delete self;
    return saved ? 1 : 0;
}

void CZoneCineStore::JoinSaveThreads()
{
    // Taking the list over first lets the joins, which may last whole saves, run without the lock.
    std::list<SaveThread> threads;
    {
        std::lock_guard lock(saveThreadsLock());
        threads.swap(saveThreads());
    }
    for (SaveThread& save : threads)
        save.thread.join();
}

void CZoneCineStore::Cleanup()
{
    // After a completed StoreCine the writer is already gone when the destructor calls this; after
    // a failed InitCINEStore that call ends the storage.
    if (m_writer)
        m_writer->EndStorage();
    m_writer.reset();
    m_cineZone.reset();
    m_displays.clear();
}
