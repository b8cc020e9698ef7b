#include "Zones/CZoneCineStore.h"

#include "Display/CDisplay.h"
#include "Zones/CZoneCine.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <utility>

std::atomic<int> CZoneCineStore::m_nConcurrentSaves{0};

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

void CZoneCineStore::Cleanup()
{
    if (m_writer)
        m_writer->EndStorage();
    m_writer.reset();
    m_cineZone.reset();
    m_displays.clear();
}
