#pragma once

#include "Display/DestroyWnd.h"
#include "Display/DisplayFactory.h"
#include "commonui/CCineStore.h"
#include "commonui/CCineStoreAVI.h"

#include <atomic>
#include <memory>
#include <vector>

class CDisplay;
class CZoneCine;

// Saves the frozen cine as a video clip from private copies of the displays
// and of the cine zone, so that imaging and review go on meanwhile. Every
// store that exists is counted; "CineMaxSaves" of the capture settings
// bounds how many may exist at once.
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

private:
    // One display handed to the store, with its copy.
    struct DisplayRecord {
        DisplayFactory::DisplayPtr copy;
        int frameCount = 0;
        int copied = 0;
        int first = 0;
    };

    // Ends storage on the writer, releases it and destroys every copy; may
    // run more than once.
    void Cleanup();

    std::vector<DisplayRecord> m_displays;
    std::shared_ptr<CCineStoreAVI> m_writer;
    CineZonePtr m_cineZone;
    bool m_hasSpectralCine = false;
    int m_specActiveSetting = -1;
    int m_modeId = -1;
    double m_bFrameRate = 0.0;
    CCineStoreAVI::RectMap m_rects;

    static std::atomic<int> m_nConcurrentSaves;
};
