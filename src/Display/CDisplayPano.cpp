/*
 * Feeds B images to a panorama while it is being acquired and draws the composed result in place
 * of the B image. UpdateDisplay reads the view settings and either fetches a fresh composition
 * through RefreshPanoImage or only renders the held one again through RenderPano. RenderPano fills
 * the client-sized bitmap that Init creates, and Draw puts that bitmap on screen. When there is no
 * panorama to show, drawing falls to CDisplayB.
 */
#include "Display/CDisplayPano.h"

#include "Panoramic/Panoramic.h"
#include "sysutil/VariableTypes.h"

#include <cmath>
#include <numbers>

void CDisplayPano::GetVariablesToAssign(std::vector<varAssignments>& assignments)
{
    CDisplayB::GetVariablesToAssign(assignments);
    for (const char* id : {"Pano View", "Rotation", "Offset X", "Offset Y"})
        assignments.push_back(varAssignments{id, VARTYPE_INTEGER, ACCESS_READ});
}

// Magnifying makes each screen pixel cover less tissue: 50 microns at a zoom of 200 become 25.
CValue CDisplayPano::ZoomedMicrons(int microns) const
{
    // A zoom below 1 % cannot be shown; the image's own scale stands then.
    const double zoom = m_zoom > 0 ? m_zoom : 100;
    return CValue(microns * 100.0 / zoom, CValue::UNIT_UM);
}

CValue CDisplayPano::GetDeltaPerPixelX()
{
    int x = 0, y = 0;
    GetMicronsPP(x, y);
    return ZoomedMicrons(x);
}

CValue CDisplayPano::GetDeltaPerPixelY()
{
    int x = 0, y = 0;
    GetMicronsPP(x, y);
    return ZoomedMicrons(y);
}

bool CDisplayPano::SendSecondaryImages(bool flag)
{
    if (m_panoramic && m_panoramic->IsAcquiring()) {
        int id = 0;
        const CDisplayData data = GetData(udtBPost, id);
        if (data.image)
            m_panoramic->AddImage(data.image);
    }
    return CDisplayB::SendSecondaryImages(flag);
}

bool CDisplayPano::Init()
{
    const bool done = CDisplayB::Init();
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    m_panoBitmap.DeleteObject();
    // Negative sizes are clamped to 0, since converted to size_t they would ask for a huge buffer.
    // With an empty client no bitmap is made, and both RenderPano and Draw test for that.
    m_panoPixels.assign(std::size_t(std::max(width, 0)) * std::max(height, 0), 0);
    if (width > 0 && height > 0)
        m_panoBitmap.CreateBitmap(width, height, 1, 32, nullptr);
    return done;
}

bool CDisplayPano::RefreshPanoImage()
{
    // Emptied before the checks, so that after a failed fetch RenderPano finds no image and
    // refuses, instead of rendering an outdated composition.
    m_panoImage.clear();
    m_panoWidth = m_panoHeight = 0;
    if (!m_panoramic || !m_panoramic->HasImageToView())
        return false;
    int width = 0, height = 0;
    const uint8_t* grey = m_panoramic->GetLatestImage(&width, &height);
    if (!grey || width <= 0 || height <= 0)
        return false;
    m_panoImage.resize(std::size_t(width) * height);
    // The multiplication repeats the grey byte in the three colour bytes: 0x80 becomes 0x808080,
    // with the top byte 0.
    for (std::size_t k = 0; k < m_panoImage.size(); ++k)
        m_panoImage[k] = uint32_t(grey[k]) * 0x010101u;
    m_panoWidth = width;
    m_panoHeight = height;
    return RenderPano();
}

bool CDisplayPano::RenderPano()
{
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    if (!m_panoBitmap.GetSafeHandle() || m_panoImage.empty() || width <= 0 || height <= 0 ||
        m_panoPixels.size() != std::size_t(width) * height || m_zoom <= 0)
        return false;
    // The panorama is centred on its middle, scaled, rotated, moved by the
    // offset and put at the client centre; each client pixel's centre is
    // taken back through that transform to the panorama pixel it shows.
    const double scale = m_zoom / 100.0;
    const double angle = m_rotation * std::numbers::pi / 180.0;
    // Dividing by the scale here builds the inverse transform into both factors. With zoom 200, no
    // rotation or offset, a client 400 wide and a panorama 1000 wide, x = 300 gives px = 100.5 and
    // u = 50.25 + 500, so column 550 is shown.
    const double c = std::cos(angle) / scale;
    const double s = std::sin(angle) / scale;
    const double centreX = width * 0.5 + m_offsetX;
    const double centreY = height * 0.5 + m_offsetY;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5 - centreX;
            const double py = y + 0.5 - centreY;
            const double u = c * px + s * py + m_panoWidth * 0.5;
            const double v = -s * px + c * py + m_panoHeight * 0.5;
            uint32_t value = 0;
            // The range is tested on the doubles because the cast cuts towards zero and would take
            // -0.5 for column 0. Client pixels outside the panorama stay black.
            if (u >= 0.0 && v >= 0.0 && u < m_panoWidth && v < m_panoHeight)
                value = m_panoImage[std::size_t(v) * m_panoWidth + std::size_t(u)];
            m_panoPixels[std::size_t(y) * width + x] = value;
        }
    }
    m_panoBitmap.SetBitmapBits(m_panoPixels.size() * sizeof(uint32_t), m_panoPixels.data());
    return true;
}

bool CDisplayPano::PanoShown() const
{
    return m_panoView && m_panoramic && m_panoramic->HasImageToView();
}

void CDisplayPano::Draw(CDC* dc)
{
    if (!dc || !PanoShown() || !m_panoBitmap.GetSafeHandle()) {
        CDisplayB::Draw(dc);
        return;
    }
    CDC image;
    image.CreateCompatibleDC(dc);
    image.SelectObject(&m_panoBitmap);
    DrawWithOverlay(dc, &image, 0, 0, 0, 0, 0, 0);
}

void CDisplayPano::UpdateDisplay(bool force)
{
    CDisplayB::UpdateDisplay(force);
    bool viewChanged = false;
    bool renderChanged = false;
    const auto read = [this](const char* id, int fallback, int previous, bool& changed) {
        const int value = GetIntVariable(id, fallback, previous, nullptr, nullptr);
        changed = changed || value != previous;
        return value;
    };
    m_panoView = read("Pano View", 0, m_panoView ? 1 : 0, viewChanged) != 0;
    m_zoom = read("Zoom", 100, m_zoom, renderChanged);
    m_rotation = read("Rotation", 0, m_rotation, renderChanged);
    m_offsetX = read("Offset X", 0, m_offsetX, renderChanged);
    m_offsetY = read("Offset Y", 0, m_offsetY, renderChanged);
    // Switching the view fetches the latest composition, which a plain render would not do; a new
    // zoom, rotation or offset only needs the held copy transformed again.
    if (viewChanged)
        RefreshPanoImage();
    else if (renderChanged)
        RenderPano();
    if (viewChanged || renderChanged)
        Invalidate();
    if (IsImageFrozen() && m_cineFrame >= 0)
        ProcessFrame(m_cineFrame, true, false, true);
}
