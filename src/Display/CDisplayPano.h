#pragma once

#include "Display/CDisplayB.h"

#include <cstdint>
#include <vector>

class CPanoramic;

// The B display of the panoramic sweep: while the panorama acquires, every
// scan-converted B frame goes to it; with "Pano View" on, the display shows
// the composed panorama, zoomed, rotated and moved, in place of the live image.
class CDisplayPano : public CDisplayB {
public:
    CDisplayPano() = default;
    ~CDisplayPano() override = default;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool SendSecondaryImages(bool flag) override;
    bool Init() override;
    void Draw(CDC* dc) override;

    // Borrowed; the owner of the panorama sets it (null detaches).
    void SetPanoramic(CPanoramic* panoramic) { m_panoramic = panoramic; }

protected:
    void UpdateDisplay(bool force) override;
    CValue GetDeltaPerPixelX() override;
    CValue GetDeltaPerPixelY() override;

    // Takes the latest composition and renders it; false without one.
    bool RefreshPanoImage();
    // Renders the panorama into the client-sized image; false without one.
    bool RenderPano();
    bool PanoShown() const;
    CValue ZoomedMicrons(int microns) const;

    CPanoramic* m_panoramic = nullptr;
    // The latest composition as 32-bit grey pixels.
    std::vector<uint32_t> m_panoImage;
    int m_panoWidth = 0;
    int m_panoHeight = 0;
    // The transformed panorama, of the client size.
    std::vector<uint32_t> m_panoPixels;
    CBitmap m_panoBitmap;
    bool m_panoView = false;
    int m_rotation = 0;
    int m_zoom = 100;
    int m_offsetX = 0;
    int m_offsetY = 0;
};
