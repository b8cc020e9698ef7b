#pragma once

#include "platform/gui/CDialog.h"
#include "widgets/CLabel.h"

#include <vector>

// The small modal dialog in which the operator picks how printed reports
// lay out their images ("1 x 2" or "2 x 3") and whether printed graphs
// start on a new page, with a drawn preview of the page. The choice lives
// in the profile under Settings\Reporting. GUI thread.
class CFormatDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 2002;
    static constexpr UINT kOneByTwoId = 2003;
    static constexpr UINT kTwoByThreeId = 2004;
    static constexpr UINT kNewPageId = 2005;
    static constexpr UINT kTitleId = 0xFFFF;
    static constexpr int kOneByTwo = 0;
    static constexpr int kTwoByThree = 1;

    explicit CFormatDlg(CWnd* parent = nullptr);

    // Runs with the reporting library's resources current.
    int DoModal() override;
    // Modeless, on the same template and resources.
    BOOL CreateModeless(CWnd* parent = nullptr);

    int GetFormat() const { return m_format; }
    // What the preview draws, in client pixels: the page, then the image
    // frames of the chosen format (none for a format it does not know).
    std::vector<CRect> PreviewRects() const;
    CLabel& GetTitleLabel() { return m_title; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    CLabel m_title;
    int m_format = kTwoByThree;
};
