#pragma once

#include "Zones/CZoneText.h"

// The gestational age of an obstetric exam or the last menstrual period of a
// gynaecological one; nothing for any other exam type.
class CZoneOBData : public CZoneText {
public:
    explicit CZoneOBData(const ZoneInfo& info);

    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

protected:
    void UpdateZone(bool force) override;
};
