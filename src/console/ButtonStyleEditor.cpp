/*
 * Edits one button style in place on a live preview button. LoadStyle puts a repository style into
 * the preview and mirrors it in the members, the pickers and the page of its fill kind. Operator
 * input arrives through OnCommand and WindowProc; most handlers call TakeValues first, change the
 * working style or the preview and then repaint. Colour input from edits, sliders and pickers
 * meets in ChangeColor and UpdateColorControls, which share the alpha, the current target and
 * m_colorFromHue. m_initialised and m_showing keep notices raised by the dialog's own writes from
 * being handled as input.
 */
#include "console/ButtonStyleEditor.h"

#include "commonui/LocalizedText.h"
#include "console/ButtonStyleEditorTemplate.h"
#include "console/ConsoleResourceState.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DataExchangeReal.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/CFileDialog.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/ColorHls.h"
#include "platform/gui/SysColor.h"
#include "widgets/StyleRepository.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>

namespace {

// Pairs of label and pattern separated by bars, with a double bar ending the list.
constexpr const wchar_t* kImageFilter =
    L"Image Files(*.BMP;*.JPG;*.GIF;*.PNG;*.ICO)|*.BMP;*.JPG;*.GIF;*.png;*.ico|All Files (*.*)|*.*||";
constexpr const wchar_t* kPreferredFont = L"Tahoma";
constexpr unsigned long kPreviewIconColorKey = 0xFFFFFF;
// The pickers of a row edit the states enabled, clicked, disabled, pressed.
constexpr int kPickerStates[4] = {0, 2, 1, 3};
constexpr int kPressedState = 3;
constexpr int kSpareState = 4;

// COLORREF keeps red in its lowest byte, a style colour keeps blue there, so the channels are
// moved one by one. Alpha 200 with RGB(0, 0, 166) gives 0xC80000A6.
ColorState::ARGB rgbToStyleColor(int alpha, COLORREF rgb)
{
    return (static_cast<ColorState::ARGB>(alpha & 0xFF) << 24) |
           (static_cast<ColorState::ARGB>(GetRValue(rgb)) << 16) |
           (static_cast<ColorState::ARGB>(GetGValue(rgb)) << 8) | static_cast<ColorState::ARGB>(GetBValue(rgb));
}

// The alpha is dropped here, so a caller that needs it must take it from the top byte itself, as
// OnInitDialog does.
COLORREF styleColorToRgb(ColorState::ARGB argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// The index of the entry with exactly this text, or -1.
int findExactEntry(const CComboBox& box, const std::wstring& text)
{
    // The comparison is by whole text and case, so "Red" does not find "red"; OnSave relies on
    // this to tell a new name from a listed one.
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.GetLBText(i) == text)
            return i;
    return -1;
}

} // namespace

CButtonStyleEditor::CButtonStyleEditor(CWnd* parent)
    : CCustomDialog(kTemplateId, parent)
{
    registerButtonStyleEditorTemplate();
}

// The window goes while this object is still whole: the controls are alive and the virtual
// OnDestroy still reaches this class. Once the body has ended, neither would hold.
CButtonStyleEditor::~CButtonStyleEditor()
{
    DestroyWindow();
}

int CButtonStyleEditor::DoModal()
{
    // The resource state is held by this local until the modal loop returns, so it also covers
    // whatever is created while the dialog runs.
    console::CManageDllResourceState resources;
    return CCustomDialog::DoModal();
}

void CButtonStyleEditor::GetStyleMap(std::map<CString, int>& out)
{
    // Works without a window too, since LoadStyles then fills just the map. Entries already in out
    // under other names stay.
    if (m_styleMap.empty())
        LoadStyles();
    for (const auto& [name, id] : m_styleMap)
        out[name] = id;
}

void CButtonStyleEditor::LoadStyles()
{
    CWaitCursor wait;
    // Called for the map alone there is no box yet; the names are then collected and the selection
    // is skipped.
    const bool hasBox = m_styleBox.GetSafeHwnd() != nullptr;
    const StyleRepository& repository = StyleRepository::GetInstance();
    for (const tButtonStyle* style : repository.GetAllStyles()) {
        if (hasBox)
            m_styleBox.AddString(style->name.c_str());
        // If two styles share a name, emplace keeps the id of the first.
        m_styleMap.emplace(CString(style->name), style->id);
    }
    m_styleId = 0;
    if (!hasBox)
        return;
    const tButtonStyle* first = repository.GetStyle(0);
    // The entry is searched by name because its place in the box need not follow the repository's
    // order; entry 0 serves when the name is not found.
    const int index = first ? findExactEntry(m_styleBox, first->name) : -1;
    m_styleBox.SetCurSel(index >= 0 ? index : 0);
}

// Makes the named style the one being edited. Members, pickers, preview and fill page are set
// here, but the edits and radio buttons show the new values only after a later ShowValues. An
// unknown name leaves everything as it was.
void CButtonStyleEditor::LoadStyle(const CString& name)
{
    const tButtonStyle* style = StyleRepository::GetInstance().GetStyle(name.str());
    if (!style)
        return;
    m_styleId = style->id;
    ResetPreviewSize();
    m_shape = style->shape;
    m_radius = static_cast<float>(style->radius);
    m_borderRatio = static_cast<float>(style->borderRatio);
    if (m_fontBox.GetSafeHwnd()) {
        const int font = findExactEntry(m_fontBox, style->font.name);
        m_fontBox.SetCurSel(font >= 0 ? font : 0);
    }
    m_fontSize = style->font.size;
    m_iconLocation = style->iconLocation;
    // ColorOfPicker needs a style it could write to, while the repository's is const, so the
    // pickers are filled from a copy.
    tButtonStyle shown = *style;
    // Picker ids run on without gaps, so index 0 is the enabled face and index 12 the background.
    for (int i = 0; i < kPickerCount; ++i)
        if (m_pickers[static_cast<std::size_t>(i)].GetSafeHwnd())
            m_pickers[static_cast<std::size_t>(i)].SetBkColour(
                styleColorToRgb(*ColorOfPicker(shown, static_cast<int>(kFaceEnabledId) + i)));
    m_fillKind = style->brushId;
    // The preview holds the working style before the pages read it.
    m_preview.LoadStyle(style, 1.0);
    // During OnInitDialog the sheet has no window yet and this step is skipped; the first page is
    // added there instead.
    if (m_sheet.GetSafeHwnd())
        ShowPage(m_fillKind);
    if (auto* page = dynamic_cast<CButtonEditPage*>(PageOfKind(m_fillKind))) {
        // The page gets the preview's working style, not the repository's, so that its values
        // match what later edits change.
        page->ReadStyle(*GetWorkingStyle());
        if (page == &m_ribbon)
            m_ribbon.InitRibbonColorList();
    }
}

void CButtonStyleEditor::SaveStyle()
{
    // A failure is the repository's result; the dialog shows nothing.
    StyleRepository::GetInstance().Save();
}

// Turns a control id into the colour it edits. The twelve pickers form three rows of four: primary
// face, secondary face, border. Id 8026 has offset 6, so the row is 6 / 4 = 1 and the column 6 % 4
// = 2; kPickerStates[2] is 1, and the result is the secondary face of state 1.
ColorState::ARGB* CButtonStyleEditor::ColorOfPicker(tButtonStyle& style, int controlId) const
{
    if (controlId == static_cast<int>(kBackgroundId))
        return &style.background;
    const int offset = controlId - static_cast<int>(kFaceEnabledId);
    if (offset < 0 || offset >= 12)
        return nullptr;
    ColorState& state = style.states[static_cast<std::size_t>(kPickerStates[offset % 4])];
    switch (offset / 4) {
    case 0: return &state.facePrimary;
    case 1: return &state.faceSeconday;
    default: return &state.border;
    }
}

// Stores a colour, joined with the current alpha, where controlId points. A picker id changes its
// style member and makes that picker the current target. Any other id leaves the target alone, and
// without a target the colour goes to the selected cell of the ribbon list.
void CButtonStyleEditor::ChangeColor(COLORREF colour, int controlId)
{
    const ColorState::ARGB argb = rgbToStyleColor(m_alpha, colour);
    tButtonStyle& style = *GetWorkingStyle();
    if (ColorState::ARGB* stored = ColorOfPicker(style, controlId)) {
        *stored = argb;
        const int offset = controlId - static_cast<int>(kFaceEnabledId);
        // The background has offset 12 and belongs to no state, so the bound keeps it out of this
        // copy.
        if (offset < 12 && kPickerStates[offset % 4] == kPressedState) {
            // The fifth state takes the pressed colours, which the file does not store.
            ColorState& fifth = style.states[kSpareState];
            const ColorState& pressed = style.states[kPressedState];
            fifth.facePrimary = pressed.facePrimary;
            fifth.faceSeconday = pressed.faceSeconday;
            fifth.border = pressed.border;
        }
        m_colorTarget = &m_pickers[static_cast<std::size_t>(offset)];
        m_colorTargetId = controlId;
    }
    CXListCtrl* list = m_ribbon.GetList();
    // This is the state ClearColorTarget leaves behind: with no picker as target, the edit belongs
    // to the ribbon.
    if ((!m_colorTarget || m_colorTargetId < 0) && list) {
        int column = -1;
        const int row = list->GetCurSel(&column);
        std::vector<RibbonItem>& stops = style.multiStop.stops;
        // List rows and stops share their index. Column 0 and columns without an entry in the
        // state map take no colour, and with no current row nothing is stored.
        if (row >= 0 && column > 0 && static_cast<std::size_t>(row) < stops.size() &&
            CButtonEditPageRibbon::m_columeStateMap.count(column)) {
            list->SetItemColors(row, column, CButtonEditPageRibbon::kCellTextColor, colour);
            list->Invalidate();
            stops[static_cast<std::size_t>(row)]
                .colors[static_cast<std::size_t>(CButtonEditPageRibbon::m_columeStateMap.at(column))] = argb;
        }
    } else if (m_colorTarget) {
        m_colorTarget->SetBkColour(colour);
    }
    RedrawPreviewArea();
}

// Shows a colour in the red, green and blue edits and, unless the change came from hue, saturation
// or brightness, recomputes those as well. A hue-led change must keep its own numbers: at
// saturation 0 every hue gives the same grey, so converting back would lose the hue just entered.
void CButtonStyleEditor::UpdateColorControls(COLORREF colour)
{
    m_red = GetRValue(colour);
    m_green = GetGValue(colour);
    m_blue = GetBValue(colour);
    if (!m_colorFromHue) {
        WORD hue = 0;
        WORD luminance = 0;
        WORD saturation = 0;
        // The conversion delivers luminance before saturation, whereas edits and sliders are
        // ordered hue, saturation, brightness.
        colorhls::ColorRGBToHLS(colour, &hue, &luminance, &saturation);
        m_hue = hue;
        m_bri = luminance;
        m_sat = saturation;
        m_sliderPos = {m_hue, m_sat, m_bri};
        for (std::size_t i = 0; i < m_sliders.size(); ++i)
            if (m_sliders[i].GetSafeHwnd())
                m_sliders[i].SetPos(m_sliderPos[i]);
    }
    ShowValues();
}

// Clears the hue-led mode for this one call so that hue, saturation and brightness are recomputed,
// then restores it, because sliders respond only in that mode.
void CButtonStyleEditor::ShowColor(COLORREF colour)
{
    const bool fromHue = std::exchange(m_colorFromHue, false);
    UpdateColorControls(colour);
    m_colorFromHue = fromHue;
}

void CButtonStyleEditor::ClearColorTarget()
{
    m_colorTarget = nullptr;
    m_colorTargetId = -1;
}

// Setting an edit's text raises a change notice, which OnCommand would take for typing; m_showing
// holds that off. The earlier value is restored instead of false, so that a call from within
// OnInitDialog does not end its suppression early.
void CButtonStyleEditor::ShowValues()
{
    if (!GetSafeHwnd())
        return;
    const bool showing = std::exchange(m_showing, true);
    UpdateData(false);
    m_showing = showing;
}

void CButtonStyleEditor::TakeValues()
{
    // A refused entry has been told to the operator; the handler goes on.
    UpdateData(true);
}

void CButtonStyleEditor::RedrawPreviewArea()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    if (m_preview.GetSafeHwnd())
        m_preview.Invalidate();
}

// Paints the style's background colour and, if an image was chosen, stretches it over the whole
// area. The image belongs to the dialog and is not put into the style.
void CButtonStyleEditor::DrawBackground(CDC* dc)
{
    if (!dc || m_previewArea.IsRectEmpty())
        return;
    dc->FillSolidRect(m_previewArea, styleColorToRgb(GetWorkingStyle()->background));
    if (!m_background)
        return;
    BITMAP info{};
    m_background->GetBitmap(&info);
    CDC image;
    image.CreateCompatibleDC(dc);
    CBitmap* previous = image.SelectObject(m_background.get());
    dc->StretchBlt(m_previewArea.left, m_previewArea.top, m_previewArea.Width(), m_previewArea.Height(), &image, 0, 0,
                   info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap is taken out of the memory context before that context is destroyed, so
    // m_background is no longer selected when it is drawn again or released.
    image.SelectObject(previous);
}

void CButtonStyleEditor::OnDraw(CPaintDC& dc)
{
    CCustomDialog::OnDraw(dc);
    DrawBackground(&dc);
}

int CButtonStyleEditor::EnumFontFamExProc(const std::wstring& fullName, std::vector<std::wstring>* names)
{
    if (names && std::find(names->begin(), names->end(), fullName) == names->end())
        names->push_back(fullName);
    return 1;
}

// The collected names outlive the window, so on a second run the duplicate test finds them present
// and the new box is filled from the same list.
void CButtonStyleEditor::PopulateFontFaceNames()
{
    for (const QString& family : QFontDatabase().families())
        EnumFontFamExProc(family.toStdWString(), &m_fontNames);
    for (const std::wstring& name : m_fontNames)
        m_fontBox.AddString(name.c_str());
}

void CButtonStyleEditor::ResetPreviewSize()
{
    // Multiplying before dividing keeps the precision: 303 pixels give 242, while dividing first
    // would give 240.
    m_width = m_previewArea.Width() * 4 / 5;
    m_height = m_previewArea.Height() * 4 / 5;
}

void CButtonStyleEditor::PlacePreview()
{
    if (!m_preview.GetSafeHwnd())
        return;
    // With the area at 10 and 300 wide, a preview of 200 starts at 10 + 50 = 60. A preview larger
    // than the area gets a negative margin and extends past both edges.
    const int left = m_previewArea.left + (m_previewArea.Width() - m_width) / 2;
    const int top = m_previewArea.top + (m_previewArea.Height() - m_height) / 2;
    m_preview.SetWindowPos(nullptr, left, top, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
    m_preview.ShowWindow(SW_SHOWNA);
}

// The kind is the style's brushId and also the index of the fill radio button, so these cases must
// follow the order of the radios. Callers must expect null for other kinds.
CPropertyPage* CButtonStyleEditor::PageOfKind(int kind)
{
    switch (kind) {
    case 0: return &m_solid;
    case 1: return &m_linear;
    case 2: return &m_ribbon;
    case 3: return &m_path;
    default: return nullptr;
    }
}

void CButtonStyleEditor::ShowPage(int kind)
{
    CPropertyPage* page = PageOfKind(kind);
    if (!page || m_sheet.GetActivePage() == page)
        return;
    // The old page is removed first, so the sheet holds one page at a time and index 0 below is
    // the new one.
    if (CPropertyPage* shown = m_sheet.GetActivePage())
        m_sheet.RemovePage(shown);
    // The page's dialog is the console library's, whoever runs the editor.
    console::CManageDllResourceState resources;
    m_sheet.AddPage(page);
    m_sheet.SetActivePage(0);
}

// The order matters: lists are filled before a style is selected in them, the preview area is
// measured before a size is derived from it, and a style is loaded before its colours are read.
// Input handling is enabled at the end.
BOOL CButtonStyleEditor::OnInitDialog()
{
    m_title = GetStr("buttoneditor.title");
    m_showing = true;
    CCustomDialog::OnInitDialog();
    // The position in this list is the shape number stored in the style, and likewise for the icon
    // places below, so entries must not be reordered.
    for (const wchar_t* shape : {L"Round Rectangle", L"Left Triangle", L"Right Triangle", L"Up Triangle",
                                 L"Down Triangle"})
        m_shapeBox.AddString(shape);
    for (const wchar_t* place : {L"Text Only", L"Icon Center", L"Icon Left", L"Icon Right", L"Icon Top",
                                 L"Icon Bottom"})
        m_iconBox.AddString(place);

    PopulateFontFaceNames();
    const int exact = findExactEntry(m_fontBox, kPreferredFont);
    if (exact >= 0)
        m_fontBox.SetCurSel(exact);
    else
        m_fontBox.SelectString(-1, kPreferredFont);

    if (CWnd* frame = GetDlgItem(kPreviewAreaId)) {
        // GetWindowRect answers in screen coordinates, while placing and painting the preview need
        // the dialog's own.
        frame->GetWindowRect(&m_previewArea);
        ScreenToClient(&m_previewArea);
    }
    LoadStyles();
    const int selected = m_styleBox.GetCurSel();
    LoadStyle(CString(m_styleBox.GetLBText(selected >= 0 ? selected : 0)));
    ResetPreviewSize();
    PlacePreview();

    m_pickers[kBackgroundId - kFaceEnabledId].SetBkColour(GetSysColor(COLOR_BACKGROUND));
    m_caption = CString(m_preview.GetWindowText());
    m_disable = GetWorkingStyle()->disabled;
    for (CSliderCtrl& slider : m_sliders)
        slider.SetRange(0, 240);

    // The enabled face starts as the target, so channel edits have somewhere to go before a picker
    // is opened.
    m_colorTarget = &m_pickers[0];
    m_colorTargetId = kFaceEnabledId;
    const ColorState::ARGB face = GetWorkingStyle()->states[0].facePrimary;
    // The alpha is set before ShowColor, which writes all members to the controls and receives a
    // colour without alpha.
    m_alpha = static_cast<int>(face >> 24);
    ShowColor(styleColorToRgb(face));

    // The sheet is given its page before it is created, and LoadStyle could not add one without
    // the window.
    if (CPropertyPage* page = PageOfKind(m_fillKind))
        m_sheet.AddPage(page);
    m_sheet.Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
    if (CWnd* frame = GetDlgItem(kSheetFrameId)) {
        CRect place;
        frame->GetWindowRect(&place);
        ScreenToClient(&place);
        m_sheet.MoveWindow(place.left, place.top, place.Width(), place.Height(), true);
        m_sheet.GetTabControl()->MoveWindow(0, 0, place.Width(), place.Height(), true);
    }
    m_sheet.SetActivePage(0);
    // ShowValues sets its own suppression, so the general one can end before this last display.
    m_showing = false;
    m_initialised = true;
    ShowValues();
    return true;
}

// Runs in both directions: members to controls for ShowValues, controls to members for TakeValues.
// Controls are attached before values are exchanged, and each range check directly follows the
// exchange of its value, because a refusal concerns the control exchanged last.
void CButtonStyleEditor::DoDataExchange(CDataExchange* exchange)
{
    CCustomDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kStyleBoxId, m_styleBox);
    DDX_Control(exchange, kFontId, m_fontBox);
    m_edits.Bind(exchange, {kWidthId, kHeightId, kRadiusId, kBorderRatioId, kCaptionId, kFontSizeId, kAlphaId, kRedId,
                            kGreenId, kBlueId, kHueId, kSatId, kBriId});
    DDX_Control(exchange, kShapeId, m_shapeBox);
    DDX_Control(exchange, kIconLocationId, m_iconBox);
    DDX_Control(exchange, kPreviewId, m_preview);
    for (int i = 0; i < kPickerCount; ++i)
        DDX_Control(exchange, static_cast<int>(kFaceEnabledId) + i, m_pickers[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 3; ++i)
        DDX_Control(exchange, static_cast<int>(kHueSliderId) + i, m_sliders[static_cast<std::size_t>(i)]);
    DDX_Text(exchange, kStyleIdId, m_styleId);
    // The member receives the index within the radio group that starts at this id, not a control
    // id.
    DDX_Radio(exchange, kRadioKindId, m_kind);
    DDX_Text(exchange, kWidthId, m_width);
    DDX_Text(exchange, kHeightId, m_height);
    DDX_CBIndex(exchange, kShapeId, m_shape);
    DDX_Text(exchange, kRadiusId, m_radius);
    DDX_Text(exchange, kBorderRatioId, m_borderRatio);
    DDV_MinMaxFloat(exchange, m_borderRatio, 0, 1);
    DDX_Text(exchange, kCaptionId, m_caption);
    DDX_Text(exchange, kFontSizeId, m_fontSize);
    for (auto [id, value] : {std::pair{kAlphaId, &m_alpha}, std::pair{kRedId, &m_red},
                             std::pair{kGreenId, &m_green}, std::pair{kBlueId, &m_blue}}) {
        DDX_Text(exchange, static_cast<int>(id), *value);
        DDV_MinMaxInt(exchange, *value, 0, 255);
    }
    for (auto [id, value] : {std::pair{kHueId, &m_hue}, std::pair{kSatId, &m_sat}, std::pair{kBriId, &m_bri}}) {
        DDX_Text(exchange, static_cast<int>(id), *value);
        DDV_MinMaxInt(exchange, *value, 0, colorhls::kHlsMax);
    }
    DDX_Radio(exchange, kFillSolidId, m_fillKind);
    DDX_Check(exchange, kDisableButtonId, m_disable);
    DDX_CBIndex(exchange, kIconLocationId, m_iconLocation);
}

// Splits the notice into control id and code and offers it to the matching handler. What a handler
// does not claim goes on to the base class, as does everything that arrives before initialisation
// or while values are being shown.
BOOL CButtonStyleEditor::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<LPARAM>(wParam));
    const UINT code = HIWORD(static_cast<LPARAM>(wParam));
    if (!m_initialised || m_showing)
        return CCustomDialog::OnCommand(wParam, lParam);
    if (code == EN_CHANGE)
        return OnEditChanged(id) || CCustomDialog::OnCommand(wParam, lParam);
    if (code == CBN_SELCHANGE)
        return OnSelectionChanged(id) || CCustomDialog::OnCommand(wParam, lParam);
    if (code == BN_CLICKED && OnButtonClicked(id))
        return true;
    return CCustomDialog::OnCommand(wParam, lParam);
}

bool CButtonStyleEditor::OnEditChanged(UINT id)
{
    tButtonStyle& style = *GetWorkingStyle();
    switch (id) {
    // The alpha does not alter the visible colour, so the other controls stay as they are and the
    // colour is merely stored again with the new alpha.
    case kAlphaId:
        TakeValues();
        ChangeColor(ChannelColor(), m_colorTargetId);
        return true;
    case kRedId:
    case kGreenId:
    case kBlueId: {
        // Typing a channel makes red, green and blue the source, so hue, saturation and brightness
        // must be recomputed; the mode is restored afterwards.
        const bool fromHue = std::exchange(m_colorFromHue, false);
        TakeValues();
        const COLORREF colour = ChannelColor();
        UpdateColorControls(colour);
        ChangeColor(colour, m_colorTargetId);
        m_colorFromHue = fromHue;
        return true;
    }
    case kHueId:
    case kSatId:
    case kBriId: {
        m_colorFromHue = true;
        TakeValues();
        // The conversion expects luminance as its second argument, so brightness goes before
        // saturation here.
        const COLORREF colour = colorhls::ColorHLSToRGB(static_cast<WORD>(m_hue), static_cast<WORD>(m_bri),
                                                        static_cast<WORD>(m_sat));
        // UpdateColorControls leaves the sliders alone in hue-led mode, so they are moved here.
        m_sliderPos = {m_hue, m_sat, m_bri};
        for (std::size_t i = 0; i < m_sliders.size(); ++i)
            m_sliders[i].SetPos(m_sliderPos[i]);
        UpdateColorControls(colour);
        ChangeColor(colour, m_colorTargetId);
        return true;
    }
    case kWidthId:
    case kHeightId:
        TakeValues();
        PlacePreview();
        return true;
    case kRadiusId:
        TakeValues();
        style.radius = m_radius;
        RedrawPreviewArea();
        return true;
    case kBorderRatioId:
        TakeValues();
        style.borderRatio = m_borderRatio;
        RedrawPreviewArea();
        return true;
    case kFontSizeId: {
        TakeValues();
        // The font is read, changed in one part and set again, which keeps the preview's font
        // name; the font box does the reverse and keeps the size.
        FontDescriptor font = m_preview.GetFont();
        font.size = m_fontSize;
        m_preview.SetFont(font);
        RedrawPreviewArea();
        return true;
    }
    case kCaptionId:
        TakeValues();
        m_preview.SetWindowText(m_caption.str());
        m_preview.Invalidate();
        return true;
    default:
        return false;
    }
}

bool CButtonStyleEditor::OnSelectionChanged(UINT id)
{
    tButtonStyle& style = *GetWorkingStyle();
    switch (id) {
    case kStyleBoxId:
        OnStyleSelected();
        return true;
    case kShapeId:
        TakeValues();
        style.shape = m_shape;
        RedrawPreviewArea();
        return true;
    case kIconLocationId:
        TakeValues();
        style.iconLocation = m_iconLocation;
        RedrawPreviewArea();
        return true;
    case kFontId: {
        const int selected = m_fontBox.GetCurSel();
        // Without a selection there is no name to read; the notice still counts as handled.
        if (selected < 0)
            return true;
        FontDescriptor font = m_preview.GetFont();
        font.name = m_fontBox.GetLBText(selected);
        m_preview.SetFont(font);
        RedrawPreviewArea();
        return true;
    }
    default:
        return false;
    }
}

bool CButtonStyleEditor::OnButtonClicked(UINT id)
{
    // The button kinds and the fill kinds have consecutive ids and are tested as ranges.
    // TakeValues turns the choice into an index, which is cast directly to the button type, so the
    // radios must stay in the order of that enumeration.
    if (id >= kRadioKindId && id <= kPushKindId) {
        TakeValues();
        m_preview.SetType(static_cast<CRoundButton2::ButtonType>(m_kind));
        return true;
    }
    if (id >= kFillSolidId && id <= kFillPathId) {
        OnFillKind();
        return true;
    }
    switch (id) {
    case kGrowHeightId:
    case kShrinkHeightId:
    case kGrowWidthId:
    case kShrinkWidthId:
        OnSizeButton(id);
        return true;
    case kSaveId:
        OnSave();
        return true;
    case kIconId:
        OnIcon();
        return true;
    case kBackgroundImageId:
        OnBackgroundImage();
        return true;
    case kDisableButtonId:
        TakeValues();
        GetWorkingStyle()->disabled = m_disable;
        m_preview.EnableWindow(!m_disable);
        m_preview.Invalidate();
        return true;
    default:
        return false;
    }
}

// Handles pickers and sliders, whose messages do not come through OnCommand. Opening a picker
// counts like choosing a colour, so that alone makes it the target of later channel edits.
LRESULT CButtonStyleEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_initialised && (message == WM_COLOURPICKER_SELCHANGE || message == WM_COLOURPICKER_DROPDOWN)) {
        OnPickerColor(static_cast<COLORREF>(wParam), static_cast<int>(lParam));
        return 0;
    }
    if (m_initialised && message == WM_HSCROLL) {
        // A scroll message carries the handle of the slider that sent it in lParam.
        OnSliderMoved(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    }
    return CCustomDialog::WindowProc(message, wParam, lParam);
}

COLORREF CButtonStyleEditor::ChannelColor() const
{
    return RGB(m_red, m_green, m_blue);
}

void CButtonStyleEditor::OnStyleSelected()
{
    // Pending entries are taken first, since LoadStyle then overwrites the members the style
    // defines; the ShowValues at the end brings the new ones into the controls.
    TakeValues();
    const int selected = m_styleBox.GetCurSel();
    if (selected < 0)
        return;
    LoadStyle(CString(m_styleBox.GetLBText(selected)));
    PlacePreview();
    RedrawPreviewArea();
    if (auto* page = dynamic_cast<CButtonEditPage*>(PageOfKind(m_fillKind))) {
        page->ShowValues();
        page->Invalidate();
    }
    ShowValues();
}

void CButtonStyleEditor::OnPickerColor(COLORREF colour, int controlId)
{
    const bool fromHue = std::exchange(m_colorFromHue, false);
    // The alpha in its edit must be in m_alpha before ChangeColor joins it with the picked colour.
    TakeValues();
    m_colorTargetId = controlId;
    ChangeColor(colour, controlId);
    UpdateColorControls(colour);
    RedrawPreviewArea();
    m_colorFromHue = fromHue;
}

void CButtonStyleEditor::OnSliderMoved(CWnd* slider)
{
    // In channel-led mode a slider movement is a result of the change, not its cause, and must not
    // feed back into the colour.
    if (!m_colorFromHue)
        return;
    TakeValues();
    int* edits[3] = {&m_hue, &m_sat, &m_bri};
    for (std::size_t i = 0; i < m_sliders.size(); ++i) {
        // All three positions make up the colour, but only the moved slider updates its number, so
        // the other two edits keep what was entered.
        m_sliderPos[i] = m_sliders[i].GetPos();
        if (slider && slider->GetSafeHwnd() == m_sliders[i].GetSafeHwnd())
            *edits[i] = m_sliderPos[i];
    }
    const COLORREF colour = colorhls::ColorHLSToRGB(static_cast<WORD>(m_sliderPos[0]), static_cast<WORD>(m_sliderPos[2]),
                                                    static_cast<WORD>(m_sliderPos[1]));
    UpdateColorControls(colour);
    ChangeColor(colour, m_colorTargetId);
}

void CButtonStyleEditor::OnSizeButton(UINT id)
{
    CRect rect;
    m_preview.GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (id == kGrowHeightId || id == kShrinkHeightId)
        rect.InflateRect(0, id == kGrowHeightId ? 5 : -5);
    else
        rect.InflateRect(id == kGrowWidthId ? 5 : -5, 0);
    m_width = rect.Width();
    m_height = rect.Height();
    PlacePreview();
    ShowValues();
}

void CButtonStyleEditor::OnSave()
{
    // Stores the working style under the name in the style box. A text that is not in the list
    // makes it a new style; the name is changed before the update and put back if the repository
    // refuses, so the working style keeps its identity.
    TakeValues();
    const CString name(m_styleBox.GetWindowText());
    const bool isNew = findExactEntry(m_styleBox, name.str()) < 0;
    tButtonStyle& style = *GetWorkingStyle();
    const std::wstring ownName = style.name;
    if (isNew)
        style.name = name.str();
    // A style without a name, or of another's name, is refused (and logged)
    // by the repository: it would not load again.
    if (!StyleRepository::GetInstance().UpdateStyle(style, isNew)) {
        style.name = ownName;
        return;
    }
    if (isNew) {
        // The id is read after the update was accepted, and the list and the map then learn the
        // new name, so a further save under it counts as a change.
        m_styleId = style.id;
        if (CWnd* shown = GetDlgItem(kStyleIdId))
            shown->SetWindowText(std::to_wstring(m_styleId));
        m_styleBox.AddString(name.str().c_str());
        m_styleMap[name] = m_styleId;
    }
    SaveStyle();
}

void CButtonStyleEditor::OnIcon()
{
    CFileDialog dialog(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kImageFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // With the text-only setting the icon would have no place, so the centre is chosen and shown
    // in the box.
    if (m_iconLocation == CRoundButton2::IconNone) {
        m_iconLocation = CRoundButton2::IconCenter;
        ShowValues();
    }
    m_preview.SetIcon(CString(dialog.GetPathName()), static_cast<CRoundButton2::IconLocation>(m_iconLocation),
                      kPreviewIconColorKey);
    RedrawPreviewArea();
}

void CButtonStyleEditor::OnBackgroundImage()
{
    CFileDialog dialog(true, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kImageFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The file is loaded into a new bitmap, so a failed load leaves the present background in
    // place.
    auto image = std::make_unique<CBitmap>();
    if (!LoadBitmapFile(*image, dialog.GetPathName()))
        return;
    m_background = std::move(image);
    RedrawPreviewArea();
}

void CButtonStyleEditor::OnFillKind()
{
    TakeValues();
    GetWorkingStyle()->brushId = m_fillKind;
    CPropertyPage* page = PageOfKind(m_fillKind);
    // Choosing the kind already on show skips the page change and just repaints.
    if (page && m_sheet.GetActivePage() != page) {
        ShowPage(m_fillKind);
        if (auto* fill = dynamic_cast<CButtonEditPage*>(page))
            fill->ShowValues();
    }
    RedrawPreviewArea();
}

void CButtonStyleEditor::OnOK()
{
    // The sheet is told first, so its page can act on OK before the repository is written.
    // UpdateStyle is not called here; that is the part of OnSave.
    m_sheet.PressButton(PSBTN_OK);
    SaveStyle();
    CCustomDialog::OnOK();
}

void CButtonStyleEditor::OnDestroy()
{
    // The image goes with the window, so another run of the same object starts without one.
    m_background.reset();
    CCustomDialog::OnDestroy();
}
