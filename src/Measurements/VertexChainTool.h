#pragma once

#include "Measurements/CMeasurement.h"

// Calipers placed one after another as the vertices of a chain: a trigger on
// the last vertex appends the next under the pointer, on an earlier one steps
// to the following vertex, and after a finish takes the nearest; undo removes
// the active vertex and hands the pointer to the one that takes its place.
template <typename Base>
class VertexChainTool : public Base {
public:
    bool ManualFinish() override
    {
        return this->GetCalMoving() >= 0 && this->GetCalMoving() == static_cast<int>(this->GetCaliperCount()) - 1;
    }

    void Trigger() override
    {
        const int active = this->GetCalMoving();
        if (active == -1 && this->GetCaliperCount() >= 1) {
            this->LockToNearestCaliper();
        } else if (active != -1 && static_cast<unsigned>(active) + 1 < this->GetCaliperCount()) {
            this->LockToCaliper(static_cast<unsigned>(active) + 1);
        } else if (active != -1) {
            this->AddCaliper(this->GetCurrentPt());
            this->LockToCaliper(this->GetCaliperCount() - 1);
        }
        CMeasurement::Trigger();
    }

    bool GoBack() override
    {
        const int active = this->GetCalMoving();
        if (this->GetCaliperCount() <= 1 || active < 0 || active >= static_cast<int>(this->GetCaliperCount()))
            return false;
        this->m_calipers.erase(this->m_calipers.begin() + active);
        if (!this->LockToCaliper(static_cast<unsigned>(active)))
            this->LockToCaliper(this->GetCaliperCount() - 1);
        this->CalcValue();
        return true;
    }

protected:
    // The line from each vertex to the one before it, and the closing line
    // when asked; then the calipers.
    void DrawChain(CDC* dc, bool mask, bool closed)
    {
        for (unsigned i = 1; i < this->GetCaliperCount(); ++i)
            this->DrawLine(dc, this->GetCaliperPt(i), this->GetCaliperPt(i - 1), mask, 0, false, false);
        if (closed && this->GetCaliperCount() >= 1)
            this->DrawLine(dc, this->GetCaliperPt(this->GetCaliperCount() - 1), this->GetCaliperPt(0), mask, 0, false,
                           false);
        CMeasurement::Draw(dc, mask);
    }
};
