#pragma once

#include "Display/DestroyWnd.h"
#include "Display/DisplayFactory.h"
#include "commonui/CCineStore.h"
#include "commonui/CCineStoreAVI.h"
#include "platform/gui/CBitmap.h"

#include <atomic>
#include <memory>
#include <vector>

class CDisplay;
class CZoneCine;
class CineStoreWalkProbe;

// Saves the frozen cine as a video clip from private copies of the displays
// and of the cine zone, so that imaging and review go on meanwhile. Every
// store that exists is counted; "CineMaxSaves" of the capture settings
// bounds how many may exist at once.
//
// InitCINEStore runs on the GUI thread and starts a save thread of the
// store's own; the save threads take one process-wide lock for the whole of
// a save, so clips are encoded one after another. The main window hears of
// a save only through WM_APP+18 (1 at the start, 0 at the end).
class CZoneCineStore : public CCineStore {
public:
    using CineZonePtr = std::unique_ptr<CZoneCine, DestroyWnd>;

    CZoneCineStore();
    ~CZoneCineStore() override;
    CZoneCineStore(const CZoneCineStore&) = delete;
    CZoneCineStore& operator=(const CZoneCineStore&) = delete;

    // Another store may be made: fewer exist than "CineMaxSaves" (default 1)
    // allows, read on every call.
    static bool CanSaveCine();

    void SetModeID(int mode) { m_modeId = mode; }
    int GetModeID() const { return m_modeId; }
    void SetSpecActiveSetting(int setting) { m_specActiveSetting = setting; }
    int GetSpecActiveSetting() const { return m_specActiveSetting; }
    void SetHasSpectralCine(bool spectral) { m_hasSpectralCine = spectral; }
    bool HasSpectralCine() const { return m_hasSpectralCine; }
    void SetBFrameRate(double rate) { m_bFrameRate = rate; }
    void SetRectVector(const CCineStoreAVI::RectMap& rects) { m_rects = rects; }
    // Takes the copy over; the one held before is destroyed.
    void SetCineZone(CineZonePtr zone);
    // The first display copy, the B image; null without copies.
    CDisplay* GetBDisplay() const;

    // Copies frames first to last (of the display the cine zone reviews)
    // of every display and the cine zone, then starts the save thread. True
    // once the thread runs: it owns the store from then on and deletes it.
    // False on any failure, the caller still owning the store.
    bool InitCINEStore(std::shared_ptr<CCineStoreAVI> writer, CBitmap& overlayMask, int firstFrame, int lastFrame,
                       const std::vector<CDisplay*>& displays, CZoneCine* cineZone);

    // Waits for every save thread started so far; the library calls it as
    // it unloads.
    static void JoinSaveThreads();

private:
    friend class CineStoreWalkProbe;

    // One display handed to the store, with its copy.
    struct DisplayRecord {
        DisplayFactory::DisplayPtr copy;
        int frameCount = 0;
        int copied = 0;
        int first = 0;
    };

    // The thread procedure: one save under the process-wide lock, then the
    // store is deleted. 1 when the save ran.
    static unsigned InvokeCINEStore(void* store);
    bool StoreCine();
    // Places a frame in a scrolling window of an image's width: the first
    // visible column (stored for the time-line image) and the cursor's
    // position in it. The ECG sample of the B image's frames, or the
    // time-line's first column (in ECG samples with an ECG zone).
    int DetermineFrameIndex(int index, int* firstColumn, int* position, bool isB) const;
    // Ends storage on the writer, releases it and destroys every copy; may
    // run more than once.
    void Cleanup();
    // Copies frames of one source into record index; false after the
    // warning balloon.
    bool CopyFrames(CDisplay* source, std::size_t index, int firstFrame, int lastFrame, bool together);
    ImageRect RectOf(CSE_TYPE key) const;
    static void ShowResourceWarning(int line);

    std::vector<DisplayRecord> m_displays;
    std::shared_ptr<CCineStoreAVI> m_writer;
    CineZonePtr m_cineZone;
    bool m_hasSpectralCine = false;
    int m_specActiveSetting = -1;
    int m_modeId = -1;
    double m_bFrameRate = 0.0;
    CCineStoreAVI::RectMap m_rects;
    HWND m_mainWindow = nullptr;
    // Stands in for a mask that a missing display cannot give.
    CBitmap m_noMask;

    static std::atomic<int> m_nConcurrentSaves;
};
