#pragma once

#include "Zones/CSupportECGSync.h"

#include <cstdint>
#include <string>
#include <vector>

// The scale beside the M-mode trace: a dot every half second along the top,
// depth dots and the depths of the top and the bottom down the left edge,
// and the cine cursor's dot while frozen. The base of the Doppler scales.
class CZoneMScale : public CSupportECGSync {
public:
    // A text as the last Draw or DrawMask wrote it.
    struct DrawnLabel {
        CPoint at;
        std::wstring text;
    };

    explicit CZoneMScale(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    bool HitTest(CPoint) override { return false; }
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    void CopyInit(const CSupportECGSync* other) override;
    // Covers the dot at the last column and draws the green one at column.
    virtual void DrawCursor(CDC* dc, int column, bool mask);

    int GetSvSize() const { return m_svSize; }
    int GetSvStart() const { return m_svStart; }
    int GetLrp() const { return m_lrp; }
    int GetLastCursorX() const { return m_lastCursorX; }
    const std::vector<DrawnLabel>& GetDrawnLabels() const { return m_drawnLabels; }

    static constexpr COLORREF kScaleColor = RGB(192, 192, 192);
    static constexpr COLORREF kLabelColor = RGB(200, 200, 200);
    static constexpr COLORREF kCursorColor = RGB(50, 200, 50);

protected:
    void UpdateZone(bool force) override;
    void CopyScale(const CZoneMScale* other);

    // The colour to draw in: black in the mask.
    static COLORREF Ink(COLORREF color, bool mask) { return mask ? RGB(0, 0, 0) : color; }
    // Starts a drawing: the labels are forgotten and, for the mask, it is filled white.
    void BeginDrawing(CDC* dc, bool mask);
    void DrawLabel(CDC* dc, int x, int y, const std::wstring& text);
    void DrawCursorWhenFrozen(CDC* dc, bool mask);
    void DrawTimeScale(CDC* dc, bool mask);
    // A line in a solid pen one pixel wide.
    static void DrawLine(CDC* dc, int x0, int y0, int x1, int y1, COLORREF color);

    std::int32_t m_svSize = 0;
    std::int32_t m_svStart = 0;
    std::int32_t m_lrp = 0;
    std::int32_t m_lastCursorX = 0;

private:
    void DrawScale(CDC* dc, bool mask);
    void DrawDepthScale(CDC* dc, bool mask);
    void DrawResearchLabel(CDC* dc, bool mask);

    std::vector<DrawnLabel> m_drawnLabels;
};
