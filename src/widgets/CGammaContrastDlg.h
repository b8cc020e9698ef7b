#pragma once

#include "platform/CString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CSliderCtrl.h"
#include "platform/gui/CStatic.h"
#include "widgets/CCustomTabPageDialog.h"

// The tab page for the display's gamma and contrast: two sliders and a
// before/after preview of a test picture. The host sets the values as
// decimal text before the page is made and reads them back with the
// getters; every change tells the parent WM_APP+1.
class CGammaContrastDlg : public CCustomTabPageDialog {
public:
    static constexpr UINT kTemplateId = 4;
    static constexpr UINT kGroupId = 2003;
    static constexpr UINT kBeforeLabelId = 2004;
    static constexpr UINT kAfterLabelId = 2005;
    static constexpr UINT kContrastLabelId = 2006;
    static constexpr UINT kGammaLabelId = 2007;
    static constexpr UINT kContrastSliderId = 2011;
    static constexpr UINT kGammaSliderId = 2012;
    static constexpr UINT kAfterPictureId = 2013;
    static constexpr UINT kBeforePictureId = 2014;
    static constexpr UINT kContrastTextId = 2015;
    static constexpr UINT kGammaTextId = 2016;
    static constexpr UINT kResetId = 2018;
    static constexpr UINT kPageModified = WM_APP + 1;
    static constexpr int kTicMark = 100;

    explicit CGammaContrastDlg(CWnd* parent = nullptr);

    void SetContrast(const CString& value) { m_contrastValue = value; }
    void SetGamma(const CString& value) { m_gammaValue = value; }
    CString GetContrast();
    CString GetGamma();
    void Save() override {}

    // A value above 0 and its slider position: 1 is the middle, larger
    // values lie left. Values at or below 0 take position 0.
    static int Scale(double value);
    static float Unscale(int position);

    CString m_contrastText;
    int m_contrastPos = 0;
    int m_gammaPos = 0;
    CString m_gammaText;
    CBitmap m_afterBitmap;
    CBitmap m_beforeBitmap;
    CString m_contrastValue;
    CString m_gammaValue;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnHScroll();
    void OnReset();

private:
    void DrawAfterImage();
    void SignalModified();

    CSliderCtrl m_contrastSlider;
    CSliderCtrl m_gammaSlider;
    CStatic m_afterPicture;
    CStatic m_beforePicture;
};
