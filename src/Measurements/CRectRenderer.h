#pragma once

#include "Measurements/CRenderer.h"

class RectGeometry;

// The outline of a rectangle tool, whichever way its corners lie.
class CRectRenderer : public CRenderer {
public:
    void SetGeometry(const RectGeometry* geometry) { m_geometry = geometry; }

protected:
    void Paint(Gdiplus::Graphics& graphics, bool mask) override;

private:
    const RectGeometry* m_geometry = nullptr;
};
