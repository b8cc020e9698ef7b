#pragma once

#include "Zones/CZone.h"

#include "actions/ActionEnums.h"

#include <cstdint>

// Which way the cine runs: 3 is just frozen (the newest data shown, no frame
// chosen yet).
enum ZoneCineDirection : std::int32_t {
    ZoneCineStopped = 0,
    ZoneCineForward = 1,
    ZoneCineBackward = 2,
    ZoneCineJustFrozen = 3
};

// The base of the zones that follow the cine position of the sweeping
// time-line displays: the cine zone writes where the cursor stands and the
// zone draws its own strip there. GUI thread, but the cine's playback may
// call the setters from its timer thread; nothing is locked.
class CSupportECGSync : public CZone {
public:
    explicit CSupportECGSync(const ZoneInfo& info);

    // Stores the display index and the frame count; nothing else to reset here.
    virtual bool ResetDrawCineVariables(int workingDisplay, int frameCount);
    // Takes over the other zone's synchronisation values, or the initial ones for null.
    virtual void CopyInit(const CSupportECGSync* other);

    void SetEcgLeftMostIndex(int index) { m_ecgLeftMostIndex = index; }
    void SetCursorPosition(int column) { m_cursorPosition = column; }
    int GetCursorPosition() const { return m_cursorPosition; }
    int GetFrameCount() const { return m_frameCount; }
    ZoneCineDirection GetCineDirection() const { return m_cineDirection; }
    // The imaging mode read at the last update.
    int GetRecordedModeID() const { return m_modeId; }

    // Whether the mode of the last update keeps a time-line cine beside the
    // B image. mode, when given, always receives that mode; live, only when
    // the answer is true: the "Live" setting of the first spectrum display
    // (0 without one), 2 in the M modes.
    bool HasSpectralCine(int* live, imagingMode* mode) const;

protected:
    void UpdateZone(bool force) override;
    void Init(const CSupportECGSync* source);
    // The first cine zone when the mode has a time-line cine; else null.
    CZone* GetSpectralCineZonePtr() const;
    // The M modes' time-line runs with the B image whatever the display says.
    static bool IsMMode(int mode) { return mode == 1 || mode == 15 || mode == 17; }

    std::int32_t m_lastLeftMostIndex = 0;
    std::int32_t m_workingDisplay = 0;
    std::int32_t m_frameCount = 0;
    std::int32_t m_ecgLeftMostIndex = 0;
    std::int32_t m_cursorPosition = 0;
    std::int32_t m_modeId = 0;
    ZoneCineDirection m_cineDirection = ZoneCineJustFrozen;
};
