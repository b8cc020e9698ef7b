#pragma once

#include "Measurements/CRenderer.h"
#include "sysutil/UPoint.h"

#include <vector>

// A polyline through the trace points, closed back to the first on demand.
class CTraceRenderer : public CRenderer {
public:
    void SetPoints(const std::vector<UPoint>* points) { m_points = points; }
    void SetClosed(bool closed) { m_closed = closed; }

protected:
    void Paint(Gdiplus::Graphics& graphics, bool mask) override;

private:
    bool m_closed = false;
    const std::vector<UPoint>* m_points = nullptr;
};
