#pragma once

#include "console/ButtonEditPageLinear.h"
#include "console/ButtonEditPagePath.h"
#include "console/ButtonEditPageRibbon.h"
#include "console/ButtonEditPageSolid.h"
#include "console/ChangeNoticeEdits.h"
#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CPropertySheet.h"
#include "platform/gui/CSliderCtrl.h"
#include "widgets/CColourPicker.h"
#include "widgets/CCustomDialog.h"
#include "widgets/CRoundButton2.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;

// Service staff's editor of the button styles of "ButtonStyles.xml": one
// style at a time on a live preview button whose loaded style is the
// working style, so the preview always shows what "Save" would store. The
// fill is edited on the page of the style's fill kind.
class CButtonStyleEditor : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 6002;
    enum ControlId : UINT {
        kDisableButtonId = 8000,
        kIconLocationId = 8001,
        kIconId = 8002,
        kBackgroundImageId = 8003,
        kPreviewId = 8004,
        kGrowHeightId = 8005,
        kShrinkHeightId = 8006,
        kGrowWidthId = 8007,
        kShrinkWidthId = 8008,
        kWidthId = 8009,
        kHeightId = 8010,
        kRadiusId = 8013,
        kBorderRatioId = 8014,
        kCaptionId = 8015,
        kFontId = 8017,
        kFontSizeId = 8019,
        kFaceEnabledId = 8020,
        kFacePushedId = 8023,
        kFace2EnabledId = 8024,
        kBorderEnabledId = 8028,
        kBackgroundId = 8032,
        kRedId = 8037,
        kGreenId = 8038,
        kBlueId = 8039,
        kAlphaId = 8040,
        kHueId = 8044,
        kSatId = 8045,
        kBriId = 8046,
        kHueSliderId = 8047,
        kFillSolidId = 8050,
        kFillPathId = 8053,
        kSheetFrameId = 8082,
        kStyleBoxId = 8083,
        kSaveId = 8084,
        kPreviewAreaId = 8085,
        kRadioKindId = 8086,
        kPushKindId = 8088,
        kStyleIdId = 8093,
        kShapeId = 8094,
    };
    static constexpr int kPickerCount = 13;

    explicit CButtonStyleEditor(CWnd* parent = nullptr);
    ~CButtonStyleEditor() override;

    // Runs with the console library's dialogs.
    int DoModal() override;
    int GetStyle() const { return m_styleId; }
    // Read on first use; an entry of out with a listed name is overwritten.
    void GetStyleMap(std::map<CString, int>& out);
    void LoadStyles();

    // What the fill pages work on.
    tButtonStyle* GetWorkingStyle() { return m_preview.GetButtonStyle(); }
    CRoundButton2& GetPreview() { return m_preview; }
    void RedrawPreviewArea();
    // Channel edits then go to the ribbon list's current cell.
    void ClearColorTarget();
    // The colour in the channel controls, with hue, saturation and
    // brightness taken from it.
    void ShowColor(COLORREF colour);
    CButtonEditPageRibbon& GetRibbonPage() { return m_ribbon; }
    const CRect& GetPreviewArea() const { return m_previewArea; }
    int GetColorTargetId() const { return m_colorTargetId; }
    // The font face names offered, in the order the box sorts them.
    std::vector<std::wstring> GetFontNames() const { return m_fontNames; }

    // For font enumeration: appends the name to the list unless it is there; continues.
    static int EnumFontFamExProc(const std::wstring& fullName, std::vector<std::wstring>* names);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDraw(CPaintDC& dc) override;
    void OnDestroy() override;

    void LoadStyle(const CString& name);
    void SaveStyle();
    void ChangeColor(COLORREF colour, int controlId);
    void UpdateColorControls(COLORREF colour);
    void DrawBackground(CDC* dc);
    void PopulateFontFaceNames();

private:
    // The members into the controls; their change notices meanwhile are
    // not the operator's.
    void ShowValues();
    void TakeValues();
    bool OnEditChanged(UINT id);
    bool OnSelectionChanged(UINT id);
    bool OnButtonClicked(UINT id);
    void OnStyleSelected();
    void OnPickerColor(COLORREF colour, int controlId);
    void OnSliderMoved(CWnd* slider);
    void OnSizeButton(UINT id);
    void OnSave();
    void OnIcon();
    void OnBackgroundImage();
    void OnFillKind();
    // Width and height of the preview centred in the preview area.
    void PlacePreview();
    void ResetPreviewSize();
    CPropertyPage* PageOfKind(int kind);
    // The colour member a picker id edits; null for other ids.
    ColorState::ARGB* ColorOfPicker(tButtonStyle& style, int controlId) const;
    void ShowPage(int kind);
    COLORREF ChannelColor() const;

    CComboBox m_styleBox;
    CComboBox m_fontBox;
    CComboBox m_shapeBox;
    CComboBox m_iconBox;
    CRoundButton2 m_preview;
    std::array<CColourPicker, kPickerCount> m_pickers;
    std::array<CSliderCtrl, 3> m_sliders;
    CRect m_previewArea;
    std::map<CString, int> m_styleMap;
    CButtonEditPageSolid m_solid;
    CButtonEditPageLinear m_linear;
    CButtonEditPageRibbon m_ribbon;
    CButtonEditPagePath m_path;
    CPropertySheet m_sheet;
    std::vector<std::wstring> m_fontNames;
    std::unique_ptr<CBitmap> m_background;
    CColourPicker* m_colorTarget = nullptr;
    int m_colorTargetId = -1;
    bool m_colorFromHue = true;
    std::array<int, 3> m_sliderPos{};
    bool m_initialised = false;
    bool m_showing = false;
    ChangeNoticeEdits m_edits;

    // The controls' values.
    int m_styleId = 0;
    int m_kind = 0;
    int m_width = 200;
    int m_height = 120;
    int m_shape = 0;
    float m_radius = 10.0f;
    float m_borderRatio = 0.18f;
    CString m_caption = L"Button2\nTest";
    int m_fontSize = 16;
    int m_alpha = 200;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 166;
    int m_hue = 160;
    int m_sat = 240;
    int m_bri = 78;
    int m_fillKind = 1;
    int m_disable = 0;
    int m_iconLocation = 0;
};
