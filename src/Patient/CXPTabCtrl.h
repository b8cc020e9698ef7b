#pragma once

#include "platform/gui/CImageList.h"
#include "platform/gui/CTabCtrl.h"

#include <string>

class CDC;

// The tab control of the patient dialog: paints its tabs and page with the
// operating system's visual style ("TAB" parts of the theme module, loaded
// by name when it paints) for tabs on any side, and paints as a standard
// tab control when visual styles are not to be had.
class CXPTabCtrl : public CTabCtrl {
public:
    // Sides of the tabs.
    enum Orientation { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    // Item drawing flags.
    static constexpr int kBody = 1;
    static constexpr int kSelected = 2;
    static constexpr int kHot = 4;
    static constexpr int kFarSide = 8;
    static constexpr int kVertical = 16;

    // Creates the image list from the bitmap (16 x 16 images, RGB(0, 128,
    // 128) transparent) once the window exists.
    void InitImageList(unsigned bitmapId);
    // The side the style names.
    static int OrientationOf(DWORD style);
    // The previous selection, kept while the selection changes.
    int GetLastSelection() const { return m_lastSelection; }
    // The visual style is there: the theme module loads and says it is
    // active.
    static bool VisualStylesAvailable();
    // The text a tab shows in its styled face: its own, or cut to fit
    // with an ellipsis at the end.
    std::wstring FittedText(int index);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    void paintStyled(CDC& dc);
    void drawItem(CDC& dc, int index, const CRect& target, int flags);
    void drawTabText(CDC& dc, int index, const CRect& area, int flags);
    int orientationFlags() const;
    COLORREF parentBackground() const;
    // Where a tab's text goes in its face (area), after its icon.
    static CRect textBox(const CRect& area, int flags, bool withIcon);

    int m_orientation = kTop;
    CImageList m_images;
    int m_styled = 1;
    int m_lastSelection = -1;
};
