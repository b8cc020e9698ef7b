/*
 * Holds the cine position values that a time-line zone shares with the cine zone, and answers
 * whether the current mode has a time-line cine. UpdateZone records the mode id, and the queries
 * work from that record, so they are as fresh as the last update.
 */
#include "Zones/CSupportECGSync.h"

#include "Display/CDisplayCollection.h"
#include "Display/CDisplaySpectrum.h"
#include "Presets/CModeVariableCollection.h"
#include "Zones/CZoneCollection.h"

CSupportECGSync::CSupportECGSync(const ZoneInfo& info) : CZone(info)
{
    Init(nullptr);
}

void CSupportECGSync::Init(const CSupportECGSync* source)
{
    // Null means a fresh start: zeros, and a cine that counts as just frozen.
    if (!source) {
        m_lastLeftMostIndex = 0;
        m_workingDisplay = 0;
        m_frameCount = 0;
        m_ecgLeftMostIndex = 0;
        m_cursorPosition = 0;
        m_modeId = 0;
        m_cineDirection = ZoneCineJustFrozen;
        return;
    }
    m_lastLeftMostIndex = source->m_lastLeftMostIndex;
    m_workingDisplay = source->m_workingDisplay;
    m_frameCount = source->m_frameCount;
    m_ecgLeftMostIndex = source->m_ecgLeftMostIndex;
    m_cursorPosition = source->m_cursorPosition;
    m_modeId = source->m_modeId;
    m_cineDirection = source->m_cineDirection;
}

void CSupportECGSync::CopyInit(const CSupportECGSync* other)
{
    Init(other);
}

bool CSupportECGSync::ResetDrawCineVariables(int workingDisplay, int frameCount)
{
    m_workingDisplay = workingDisplay;
    m_frameCount = frameCount;
    return false;
}

void CSupportECGSync::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    // Without mode variables the last recorded mode stays in force.
    if (m_modevariables)
        m_modeId = static_cast<std::int32_t>(m_modevariables->GetModeID());
}

bool CSupportECGSync::HasSpectralCine(int* live, imagingMode* mode) const
{
    // Written before the mode test, so the caller gets it even when the answer is false.
    if (mode)
        *mode = static_cast<imagingMode>(m_modeId);
    switch (m_modeId) {
    // The modes with a time-line cine. Each mode that IsMMode accepts has to be listed here too,
    // or the M mode override below is not reached.
    case 1: case 3: case 4: case 11: case 14: case 15: case 17: case 19:
        break;
    default:
        return false;
    }
    if (!live)
        return true;
    *live = 0;
    if (m_displays) {
        for (int i = 0; i < m_displays->GetSize(); ++i) {
            CDisplay* display = m_displays->GetAt(i);
            if (!display || display->GetDisplayType() != DISPLAY_SPECTRUM)
                continue;
            if (const auto* spectrum = dynamic_cast<const CDisplaySpectrum*>(display))
                *live = spectrum->GetSpectrumLive();
            // The first spectrum display decides, and later ones are not looked at.
            break;
        }
    }
    // Comes after the search so that it replaces whatever a display reported.
    if (IsMMode(m_modeId))
        *live = 2;
    return true;
}

CZone* CSupportECGSync::GetSpectralCineZonePtr() const
{
    if (!m_pZones || !HasSpectralCine(nullptr, nullptr))
        return nullptr;
    return m_pZones->FindType(ZONE_CINE);
}
