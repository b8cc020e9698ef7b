#include "Zones/CZoneAnnotations.h"

#include "Presets/CAnnotation.h"
#include "Presets/CItemGroup.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Presets/PresetAssignment.h"
#include "commonui/CStageName.h"
#include "commonui/MouseCapture.h"
#include "foundation/CEntity.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFontDialog.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/DialogResults.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr const wchar_t* kAnnotationSettings = L"Settings\\Annotations";
constexpr int kDefaultHome = 5242890;
constexpr COLORREF kDefaultFontColour = 12632256;

// The face name without its " Bold" and " Italic" endings, and those as flags.
std::wstring plainFace(std::wstring face, bool& bold, bool& italic)
{
    auto take = [&face](const wchar_t* word) {
        const std::size_t at = face.find(word);
        if (at == std::wstring::npos)
            return false;
        face.erase(at, std::wcslen(word));
        return true;
    };
    italic = take(L"Italic");
    bold = take(L"Bold");
    const std::size_t first = face.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    return face.substr(first, face.find_last_not_of(L' ') - first + 1);
}

} // namespace

CZoneAnnotations::CZoneAnnotations(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    ReadArrowSettings();
    m_trusLock = sysutil::GetProfileIntW(kAnnotationSettings, L"TRUSLock", 0) != 0;
    m_captureFromRight = sysutil::GetProfileIntW(kAnnotationSettings, L"CaptureFromRight", 0);
    m_captureFromBottom = sysutil::GetProfileIntW(kAnnotationSettings, L"CaptureFromBottom", 0);
    const int home = sysutil::GetProfileIntW(kAnnotationSettings, L"Home", kDefaultHome);
    m_home = CPoint(home & 0xFFFF, (home >> 16) & 0xFFFF);
    m_cursor = m_home;
    MouseCapture::Register(this);
}

CZoneAnnotations::~CZoneAnnotations()
{
    if (CStageName::m_pWnd == this)
        CStageName::setWindow(nullptr);
    MouseCapture::Forget(this);
}

void CZoneAnnotations::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneOnDisplay::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Image Flip", VARTYPE_INTEGER, ACCESS_READ);
}

int CZoneAnnotations::OnCreate()
{
    if (CZoneOnDisplay::OnCreate() == -1)
        return -1;
    if (m_modevariables)
        LoadAnnotations(m_modevariables->GetActivePresetAssignmentMap());
    const std::wstring face = sysutil::GetProfileStringW(kAnnotationSettings, L"FontFace", L"Arial Bold");
    const int size = sysutil::GetProfileIntW(kAnnotationSettings, L"FontSize", 10);
    m_textFont.CreatePointFont(size * 10, face.c_str());
    m_textColour = static_cast<COLORREF>(sysutil::GetProfileIntW(kAnnotationSettings, L"FontColor",
                                                                 static_cast<int>(kDefaultFontColour)));
    m_trusX = sysutil::GetProfileIntW(kAnnotationSettings, L"TRUSX", 0);
    m_trusY = sysutil::GetProfileIntW(kAnnotationSettings, L"TRUSY", 0);
    if (m_modevariables)
        m_modevariables->AddConsumer(this);
    CStageName::setWindow(this);
    return 0;
}

void CZoneAnnotations::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    if (force)
        SignalTrusStates();
    ReadModes();
    m_flip = GetIntVariable("Image Flip", -1, -1, nullptr, nullptr);
}

void CZoneAnnotations::ReadModes()
{
    // Without the system's user mode the activation actions alone decide.
    if (!m_systemvariables)
        return;
    m_textMode = m_systemvariables->IsUserModeAnnotateText();
    m_arrowMode = m_systemvariables->IsUserModeAnnotateArrow();
    m_boxMode = m_systemvariables->IsUserModeAnnotateRoiBox();
}

void CZoneAnnotations::OnChangePreset(const PresetUtility::PresetAssignment& assignment)
{
    LoadAnnotations(assignment);
}

void CZoneAnnotations::LoadAnnotations(const PresetUtility::PresetAssignment& assignment)
{
    m_words.clear();
    CItemGroup<CAnnotation, CAnnotation> group;
    if (!group.load(assignment.getSource().GetValueEntity(L"annotations", false)))
        return;
    for (const CAnnotation& annotation : group)
        m_words.push_back(annotation.getName().str());
}

void CZoneAnnotations::DoAction(int code, long value)
{
    switch (code) {
    case 0:
        TextMode();
        return;
    case 1:
        Clear();
        return;
    case 2:
        DeleteLastWord();
        return;
    case 3:
        ArrowMode();
        return;
    case 4:
        DeleteArrows(true);
        return;
    case 5:
        DeleteArrows(false);
        return;
    case 6:
        InsertWord(static_cast<int>(value));
        return;
    case 7:
        InsertHandedOverWord(value);
        return;
    case 8:
        SetHome();
        return;
    case 9:
        GoHome();
        return;
    case 10:
        RoiMode();
        return;
    case 11:
        DeleteRoiBox(true);
        return;
    case 12:
        DeleteRoiBox(false);
        return;
    case 13:
        m_trusOn = !m_trusOn;
        break;
    case 14:
        m_trusOn = false;
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        MoveTrus(code);
        return;
    case 19:
        SaveTrus();
        return;
    case 20:
        CStageName::Next();
        break;
    case 21:
        CStageName::Previous();
        break;
    case 22:
    case 23:
        PlaceCapture(code == 22);
        return;
    case 24:
        m_captureType = (m_captureType + 1) % 2;
        SignalCapturePlacement();
        return;
    default:
        return;
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::TextMode()
{
    m_textMode = true;
    m_arrowMode = false;
    m_boxMode = false;
    SnapMouseToCursor();
    if (GetSafeHwnd())
        Invalidate();
    LockMouse(nullptr);
}

void CZoneAnnotations::SnapMouseToCursor()
{
    ReadModes();
    CPoint point;
    GetLockPosition(point);
}

CPoint CZoneAnnotations::CursorCellOnScreen() const
{
    POINT corner{m_cursor.x * m_cell.cx, m_cursor.y * m_cell.cy};
    if (GetSafeHwnd())
        ClientToScreen(&corner);
    return CPoint(corner.x, corner.y);
}

bool CZoneAnnotations::GetLockPosition(CPoint& point)
{
    if (!m_textMode) {
        point = CPoint(-1, -1);
        return true;
    }
    point = CursorCellOnScreen();
    if (MouseCapture::GetInput() != eInputTouch)
        platform::gui::setCursorPos(point.x, point.y);
    if (GetSafeHwnd())
        SetFocus();
    return true;
}

void CZoneAnnotations::ClipToZone()
{
    if (!GetSafeHwnd())
        return;
    CRect rect;
    GetClientRect(&rect);
    POINT origin{0, 0};
    ClientToScreen(&origin);
    rect.OffsetRect(origin.x, origin.y);
    MouseCapture::ClipCursor(&rect);
}

bool CZoneAnnotations::LockMouse(CPoint* where)
{
    ReadModes();
    if (m_textMode && GetSafeHwnd())
        SetFocus();
    if (!AnyMode() || !CZoneOnDisplay::LockMouse(where))
        return false;
    ClipToZone();
    return true;
}

void CZoneAnnotations::SetLock(int)
{
    m_tracking = true;
    m_selected = true;
    ClipToZone();
    CPoint point;
    GetLockPosition(point);
    if (!GetSafeHwnd())
        return;
    Invalidate();
    if (m_textMode)
        SetFocus();
}

void CZoneAnnotations::OnReleaseMouse()
{
    const bool arrowWas = m_arrowMode;
    const bool held = m_tracking;
    ReadModes();
    if (arrowWas && m_arrowMode && held && IsArrowFinished())
        AddArrow();
    if (m_textMode && GetSafeHwnd())
        SetFocus();
    if (m_boxMode && held && m_boxComplete)
        AddRoiBox();
    else
        CZoneOnDisplay::OnReleaseMouse();
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::GetAutoPoints(std::vector<POINT>& points)
{
    if (!GetSafeHwnd() || !IsWindowVisible() || !AnyMode() || !CanLock() || !ZoneActivable())
        return;
    if (m_textMode) {
        const CPoint corner = CursorCellOnScreen();
        points.push_back(POINT{corner.x, corner.y});
        return;
    }
    POINT centre{m_clientRect.CenterPoint().x, m_clientRect.CenterPoint().y};
    ClientToScreen(&centre);
    points.push_back(centre);
}

bool CZoneAnnotations::HitTest(CPoint point)
{
    return AnyMode() && CZoneOnDisplay::HitTest(point);
}

void CZoneAnnotations::MouseChangeVariableValue(CPoint point)
{
    m_history.push_front(point);
    if (m_history.size() > static_cast<std::size_t>(kHistory))
        m_history.pop_back();
    if (m_textMode && IsLocked()) {
        m_cursor = m_cell.cx == 0 || m_cell.cy == 0 ? CPoint(0, 0) : CPoint(point.x / m_cell.cx, point.y / m_cell.cy);
        Validate(m_cursor);
    }
    if (m_arrowMode)
        SetCurrentArrow(point, false);
    if (m_boxMode) {
        if (m_boxStartSet)
            SetCurrentBoxEnd(point, false);
        else
            SetCurrentBoxStart(point, false);
    }
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::MouseChangeVariableValueRelease(CPoint point)
{
    if (m_textMode) {
        SetHome();
        return;
    }
    if (m_arrowMode) {
        ReleaseArrow(point);
        return;
    }
    if (!m_boxMode)
        return;
    if (m_boxStartSet)
        SetCurrentBoxEnd(point, true);
    else
        SetCurrentBoxStart(point, true);
}

void CZoneAnnotations::DrawCommon(CDC* dc, bool mask)
{
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF black = RGB(0, 0, 0);
    dc->FillSolidRect(m_clientRect, mask ? white : ScreenBackground());
    const COLORREF previousColour = dc->SetTextColor(mask ? black : m_textColour);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    CFont* previousFont = dc->SelectObject(&m_textFont);
    CPen pen(PS_SOLID, 1, mask ? black : white);
    CPen* previousPen = dc->SelectObject(&pen);

    DrawGrid(dc, mask);
    DrawArrows(dc, mask);
    DrawRoiBoxes(dc);
    if (m_trusOn && (!m_probe || !m_probe->supportsTRUS()))
        m_trusOn = false;
    if (m_trusOn) {
        const COLORREF gridText = dc->SetTextColor(mask ? black : white);
        DrawTRUS(dc);
        dc->SetTextColor(gridText);
    }
    DrawTimer(dc);
    DrawStageLabel(dc);

    dc->SelectObject(previousPen);
    dc->SelectObject(previousFont);
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColour);
}

void CZoneAnnotations::Draw(CDC* dc)
{
    DrawCommon(dc, false);
}

void CZoneAnnotations::DrawMask(CDC* dc)
{
    DrawCommon(dc, true);
}

int CZoneAnnotations::ShowPropertiesDlg()
{
    bool bold = false;
    bool italic = false;
    const std::wstring face =
        plainFace(sysutil::GetProfileStringW(kAnnotationSettings, L"FontFace", L"Arial Narrow Bold"), bold, italic);
    const int size = sysutil::GetProfileIntW(kAnnotationSettings, L"FontSize", 14);
    LOGFONTW initial;
    std::wcsncpy(initial.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    initial.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    initial.lfItalic = italic ? 1 : 0;
    int pixelsPerInch = 96;
    if (CWnd* main = AfxGetMainWnd()) {
        CClientDC dc(main);
        pixelsPerInch = dc.GetDeviceCaps(LOGPIXELSY);
    }
    initial.lfHeight = -(size * pixelsPerInch / 72);
    CFontDialog dialog(&initial, CF_SCREENFONTS | CF_EFFECTS | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT, this);
    dialog.SetColor(static_cast<COLORREF>(
        sysutil::GetProfileIntW(kAnnotationSettings, L"FontColor", static_cast<int>(kDefaultFontColour))));
    // The dialog reports cancel whatever the operator chose: the zone's own
    // font is not remade, the choice applies from the next creation.
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    sysutil::WriteProfileInt(kAnnotationSettings, L"FontSize", dialog.GetSize() / 10);
    std::wstring chosen = dialog.GetFaceName();
    if (dialog.GetWeight() == FW_BOLD)
        chosen += L" Bold";
    if (dialog.IsItalic())
        chosen += L" Italic";
    sysutil::WriteProfileStringW(kAnnotationSettings, L"FontFace", chosen.c_str());
    sysutil::WriteProfileInt(kAnnotationSettings, L"FontColor", static_cast<int>(dialog.GetColor()));
    return IDCANCEL;
}
