#pragma once

#include "widgets/CSizingControlBarG.h"

#include <string>

// A gripper bar that shows its title in the gripper as a caption, in the
// active caption-text colour while the keyboard focus is inside the bar.
class CSizingControlBarCF : public CSizingControlBarG {
public:
    CSizingControlBarCF();
    ~CSizingControlBarCF() override;

    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    bool IsActive() const { return m_bActive; }
    // "Tahoma" where that family is installed, else "Arial".
    const std::wstring& CaptionFontName() const { return m_sFontFace; }

protected:
    void NcPaintGripper(CDC* dc, const CRect& rcClient) override;

    bool m_bActive = false;
    std::wstring m_sFontFace;

private:
    std::wstring m_paintedTitle;
};
