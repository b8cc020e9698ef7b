#pragma once

#include "Zones/CZone.h"

#include "platform/gui/GdiplusBitmap.h"

#include <memory>

// A gradient panel showing the logo image at its right edge, or, when the
// logo does not load, a button frame in its normal, hover or pressed state.
class CZoneButton : public CZone {
public:
    explicit CZoneButton(const ZoneInfo& info);

    bool Create(const CAssignedVariableCollection* assigned) override;
    void Draw(CDC* dc) override;
    void MouseChangeVariableValue(CPoint point) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    bool HasPropertiesDlg() override { return true; }
    // "Bkg Color" is written back on OK only.
    int ShowPropertiesDlg() override;
    void GetDefaultRect(CRect* rect) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    bool HasLogo() const { return m_logo != nullptr; }

protected:
    void UpdateZone(bool force) override;

private:
    void DrawFrame(CDC* dc) const;

    COLORREF m_bkgColor = 0;
    COLORREF m_bkgColor2 = 0;
    COLORREF m_bkgColor3 = 0;
    COLORREF m_bkgColor4 = 0;
    COLORREF m_borderColor = 0;
    COLORREF m_borderColor2 = 0;
    CFont m_buttonFont;
    // Null until Create, and when the image does not decode.
    std::unique_ptr<Gdiplus::Bitmap> m_logo;
};
