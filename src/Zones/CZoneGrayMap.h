#pragma once

#include "Zones/CZone.h"

#include <cstdint>

// The grey map of the B image as a tinted bar (or as its curve), with the
// colour priority line in the colour modes. Its commands step the four
// values that shape the map and set them back to their defaults.
class CZoneGrayMap : public CZone {
public:
    explicit CZoneGrayMap(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    const std::uint8_t* GetGreyTable() const { return m_grey; }
    const std::int32_t* GetColourTable() const { return m_colours; }

protected:
    void UpdateZone(bool force) override;

private:
    bool ShowsPriority() const;

    std::uint8_t m_grey[256]{};
    std::int32_t m_colours[256]{};
    int m_mapType = 0;
    int m_chroma = 0;
    int m_priority = -1;
};
