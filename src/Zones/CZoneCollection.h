#pragma once

// The owner of all zones, as the zones reach it through CZone::m_pZones:
// a zone whose wheel stands for other commands hands them to it.
class CZoneCollection {
public:
    virtual ~CZoneCollection() = default;
    // Runs the zone command of the action with the action's value; false
    // when no command answers the action.
    virtual bool DoCommand(int action, long value, int param) = 0;
};
