#pragma once

#include "Zones/CZone.h"

// A window that other zones live in, entered as the container window of its
// "Container ID". It can stack its shown children and hold the mouse lock
// for the whole group of containers. Its zones outlive it.
class CZoneContainer : public CZone {
public:
    explicit CZoneContainer(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    // Code 0 stacks the shown children from the top; others do nothing.
    void DoAction(int code, long value) override;
    bool HitTest(CPoint) override { return false; }
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool CanLock() override { return true; }
    // Locks the pointer into the union of all containers.
    bool LockMouse(CPoint* where) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StackChildren();
};
