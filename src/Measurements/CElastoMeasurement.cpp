/*
 * Guards two maps, one of images and one of masks, with a single mutex. The lock covers the map
 * entries and not the pixels behind them, so a registered buffer must stay alive for as long as a
 * reader may use its address.
 */
#include "Measurements/CElastoMeasurement.h"

std::mutex CElastoMeasurement::m_lock;
std::map<const void*, CElastoMeasurement::ElastoData> CElastoMeasurement::m_elastoData;
std::map<const void*, const std::uint8_t*> CElastoMeasurement::m_elastoMask;

void CElastoMeasurement::SetElastoData(const void* owner, const std::uint8_t* data, int width, int height)
{
    std::lock_guard lock(m_lock);
    // Registering the same owner again replaces its earlier image.
    m_elastoData[owner] = ElastoData{data, width, height};
}

void CElastoMeasurement::SetElastoMask(const void* owner, const std::uint8_t* mask)
{
    std::lock_guard lock(m_lock);
    // A null mask is stored like any other and keeps its entry until RemoveData erases it.
    m_elastoMask[owner] = mask;
}

void CElastoMeasurement::RemoveData(const void* owner)
{
    std::lock_guard lock(m_lock);
    m_elastoData.erase(owner);
    m_elastoMask.erase(owner);
}

CElastoMeasurement::ElastoData CElastoMeasurement::GetCurrentData()
{
    std::lock_guard lock(m_lock);
    return m_elastoData.empty() ? ElastoData{} : m_elastoData.begin()->second;
}

const std::uint8_t* CElastoMeasurement::GetCurrentMask()
{
    std::lock_guard lock(m_lock);
    return m_elastoMask.empty() ? nullptr : m_elastoMask.begin()->second;
}
