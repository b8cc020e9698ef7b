#pragma once

#include "Zones/CZone.h"

#include <cstdint>

// The grey map of the spectral Doppler trace, drawn like the grey map.
class CZoneDopplerMap : public CZone {
public:
    explicit CZoneDopplerMap(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    const std::uint8_t* GetGreyTable() const { return m_grey; }

protected:
    void UpdateZone(bool force) override;

private:
    std::uint8_t m_grey[256]{};
    std::int32_t m_colours[256]{};
    int m_mapType = 0;
    int m_chroma = 0;
};
