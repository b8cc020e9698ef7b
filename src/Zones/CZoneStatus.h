#pragma once

#include "Zones/CZone.h"

#include "platform/gui/GdiplusBitmap.h"

#include <memory>

// The zone message that recomposes the status icons.
inline constexpr UINT WM_ZONE_UPDATE_STATUS = WM_USER + 1000;

// The icons of the status-bar items, right-aligned in one image on a
// gradient. The image is composed on creation and on every update request,
// never between them.
class CZoneStatus : public CZone {
public:
    // Installs IssueStatusUpdate as the items' redraw request.
    explicit CZoneStatus(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    bool HasPropertiesDlg() override { return false; }
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    // Any thread: asks the first status zone to recompose; nothing without one.
    static void IssueStatusUpdate();

    const Gdiplus::Bitmap* GetStatusImage() const { return m_statusImage.get(); }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateStatusImage();

    std::unique_ptr<Gdiplus::Bitmap> m_statusImage;
    COLORREF m_bkgColor = 0;
    COLORREF m_bkgColor2 = 0;
    COLORREF m_bkgColor3 = 0;
    COLORREF m_bkgColor4 = 0;
};
