#include "Zones/CSupportECGSync.h"

#include "Presets/CModeVariableCollection.h"

CSupportECGSync::CSupportECGSync(const ZoneInfo& info) : CZone(info)
{
    Init(nullptr);
}

void CSupportECGSync::Init(const CSupportECGSync* source)
{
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
    if (m_modevariables)
        m_modeId = static_cast<std::int32_t>(m_modevariables->GetModeID());
}
