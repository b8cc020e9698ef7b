/*
 * Gives screen zones their window, their state and their hit testing, driven by named variables.
 * GetVariablesToAssign lists the names a zone needs, and Create takes the resulting collection and
 * builds the window in its container. From then on Update reads the variables into member flags,
 * which ZoneActivable, ZoneActivated and HitTest combine without reading again. The static
 * pointers are shared by all zones and are not freed here; they start null, so code tests them
 * before use.
 */
#include "Zones/CZone.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/DialogTemplate.h"
#include "sysutil/URect.h"
#include "sysutil/VariableUtility.h"
#include "variables/CAssignedVariableCollection.h"

CDisplayCollection* CZone::m_displays = nullptr;
CSystemVariableCollection* CZone::m_systemvariables = nullptr;
CModeVariableCollection* CZone::m_modevariables = nullptr;
CMeasurementCollection* CZone::m_measurements = nullptr;
CZoneCollection* CZone::m_pZones = nullptr;
std::map<int, CWnd*>* CZone::m_containers = nullptr;
CThreeDBase* CZone::m_3D = nullptr;
CPanoramic* CZone::m_panoramic = nullptr;
CVoiceCmd* CZone::m_voiceCmd = nullptr;
bool CZone::m_HDZoomActive = false;
bool CZone::m_Steering = false;
double CZone::m_bFrameRate = 0.0;

namespace {

constexpr const char* kZoneRectangle = "zd Rectangle (req)";
constexpr EVarAccess kZoneReadWrite = static_cast<EVarAccess>(-1);

} // namespace

CZone::CZone(const ZoneInfo& info) : m_info(info)
{
}

CZone::~CZone()
{
    // The collection would otherwise keep a pointer to a deleted zone.
    if (m_modevariables)
        m_modevariables->RemoveConsumer(this);
}

// The window's last call, after which the zone is gone. Zones must therefore be allocated with
// new, and nobody may use or delete one after its window was destroyed.
void CZone::PostNcDestroy()
{
    delete this;
}

void CZone::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    // Empties the list first, so an override that adds its own names has to call this before
    // adding them.
    list.clear();
    VariableUtility::AddAssignment(list, kZoneRectangle, VARTYPE_RECTANGLE, kZoneReadWrite);
    VariableUtility::AddAssignment(list, "Shown", VARTYPE_BOOLEAN, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Exists", VARTYPE_BOOLEAN, ACCESS_READ);
    VariableUtility::AddAssignment(list, "zd Modifiable", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "zd Not modifiable when frozen", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Freeze state", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Activation value", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Activation variable", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Mouse Lock", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Auto Lock", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Bkg Color", VARTYPE_COLOR, kZoneReadWrite);
}

bool CZone::Create(const CAssignedVariableCollection* assigned)
{
    // The reader only reads through it; writes go through the variables' own tests.
    m_assignedVariables = const_cast<CAssignedVariableCollection*>(assigned);
    // The descriptor names its container by number. With no map or no entry for that number,
    // creation fails before a window exists.
    CWnd* container = nullptr;
    if (m_containers) {
        const auto found = m_containers->find(m_info.container);
        if (found != m_containers->end())
            container = found->second;
    }
    const CRect rect = GetAdjustedRect(m_info.container);
    if (!container)
        return false;
    // A popup zone floats above its container; others are clipped to it as children.
    const DWORD style = m_info.popup ? (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS) : (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    if (!CBufferedWnd::Create(style, 0, container, rect, static_cast<UINT>(m_info.type), m_info.name.c_str()))
        return false;
    // An all-zero rectangle means the zone has no place: the window exists but stays hidden, and
    // UpdateZone skips its drawing too.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        ShowWindow(SW_HIDE);
    // Starts empty, so HitTest finds no point inside until an update fills the region.
    m_activeRgn.CreateRectRgn(0, 0, 0, 0);
    RegisterDisplays(m_info.container, rect);
    // In tenths of a point: 120 is 12 points.
    m_font.CreatePointFont(120, L"Arial Black");
    GetClientRect(&m_clientRect);
    return true;
}

void CZone::OnSize(UINT type, int cx, int cy)
{
    COverlayElement::OnSize(type, cx, cy);
    GetClientRect(&m_clientRect);
}

// True gives the name from the descriptor, false the one set through SetDisplayName.
std::wstring CZone::GetName(bool descriptorName) const
{
    return descriptorName ? m_info.name : m_displayName;
}

void CZone::SetDisplayName(const wchar_t* name)
{
    m_displayName = name ? name : L"";
}

CRect CZone::GetZoneRect() const
{
    // An empty rectangle is the fallback, which UpdateZone treats as having no place.
    return GetCRectVariable(kZoneRectangle, CRect());
}

bool CZone::SetZoneRect(const RECT& rect)
{
    return SetCRectVariable(kZoneRectangle, CRect(rect));
}

CRect CZone::GetCRectVariable(const char* id, const CRect& fallback) const
{
    const URect value = GetRectVariable(id, URect(fallback));
    return CRect(value.left, value.top, value.right, value.bottom);
}

bool CZone::SetCRectVariable(const char* id, const CRect& rect)
{
    return SetVariable(id, URect(rect));
}

bool CZone::UpdateCRectVariable(const char* id, const CRect& rect, VariableChangeSet* changed)
{
    return UpdateVariable(id, URect(rect), changed);
}

// A zone whose "Exists" is off is hidden and not updated further; its other flags keep their old
// values, and m_exists alone makes ZoneActivable false. "Shown" is applied on forced updates, so a
// change of that variable by itself does not show or hide the zone.
void CZone::Update(bool force)
{
    m_exists = GetBoolVariable("Exists", false, false, nullptr);
    if (!m_exists) {
        HideZone();
        return;
    }
    if (force) {
        if (GetBoolVariable("Shown", false, false, nullptr))
            ShowZone();
        else
            HideZone();
    }
    UpdateZone(force);
}

void CZone::UpdateZone(bool force)
{
    m_modifiable = GetIntVariable("zd Modifiable", 1, 1, nullptr, nullptr) != 0;
    m_notModifiableWhenFrozen = GetIntVariable("zd Not modifiable when frozen", 1, 1, nullptr, nullptr) != 0;
    m_frozen = GetIntVariable("Freeze state", 0, 0, nullptr, nullptr) != 0;
    // The zone is in turn when both numbers agree: with an activation value of 3 it answers while
    // the variable stands at 3.
    m_activationMatch = GetIntVariable("Activation value", 0, 0, nullptr, nullptr) ==
                        GetIntVariable("Activation variable", 0, 0, nullptr, nullptr);
    // A forced update starts the record anew. Otherwise it sticks: once matched, it stays true
    // after the variable has moved on, until the next forced update.
    m_activeSinceModeChange = force ? m_activationMatch : (m_activeSinceModeChange || m_activationMatch);
    // A zone that can no longer be used must not keep the mouse locked to itself.
    if (!ZoneActivable() && IsLocked())
        MouseCapture::Unlock();
    const CRect rect = GetZoneRect();
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        return;
    if (GetSafeHwnd())
        Invalidate();
    UpdateActiveRgn(&m_activeRgn);
}

// The caller passes the same set along for a batch of changed variables, so a zone that depends on
// several of them is updated once and not once per variable.
void CZone::UpdateIfAssigned(const CVariableBase* variable, std::set<const CZone*>& updated)
{
    if (updated.count(this) != 0)
        return;
    if (!m_assignedVariables || !m_assignedVariables->IsVariableAssigned(variable))
        return;
    Update(false);
    updated.insert(this);
}

bool CZone::ZoneActivable() const
{
    // Frozen blocks a zone just when it is also marked as not modifiable in that state.
    return m_exists && !(m_frozen && m_notModifiableWhenFrozen) && m_activationMatch;
}

bool CZone::ZoneActivated() const
{
    return ZoneActivable() && m_selected;
}

void CZone::UpdateActiveRgn(CRgn* rgn)
{
    // The default is the whole client area, in client coordinates; HitTest therefore expects its
    // point in the same ones.
    if (rgn)
        rgn->CreateRectRgn(m_clientRect.left, m_clientRect.top, m_clientRect.right, m_clientRect.bottom);
}

bool CZone::HitTest(CPoint point)
{
    // Tests the same conditions as ZoneActivable except m_exists, and then the region.
    return !(m_frozen && m_notModifiableWhenFrozen) && m_activationMatch && m_activeRgn.PtInRegion(point);
}

// These do nothing by default, so a derived zone overrides just the input it reacts to.
void CZone::DoAction(int, long) {}
void CZone::MouseChangeVariableValueRelease(CPoint) {}
void CZone::WheelChangeVariableValue(int) {}
void CZone::MouseLeave() {}
void CZone::MouseMove(CPoint) {}
void CZone::MouseChangeVariableValue(CPoint) {}
void CZone::ResetRPMenu(UINT, int, int) {}

bool CZone::HasPropertiesDlg()
{
    return false;
}

int CZone::ShowPropertiesDlg()
{
    return 2;
}

void CZone::GetDefaultRect(CRect* rect)
{
    if (rect)
        rect->SetRect(64, 64, 160, 84);
}

COLORREF CZone::ScreenBackground()
{
    // Black while there are no mode variables to ask.
    return m_modevariables ? static_cast<COLORREF>(m_modevariables->GetBkgColor()) : RGB(0, 0, 0);
}

// Packs the font index above bit 16, the size in bits 8 to 15 and the third value in the lowest
// byte: 2, 12 and 1 give 0x20C01. Size and third value wrap at 256, so a size of 300 is stored as
// 44.
int CZone::MakeFontAttributes(int index, int size, int third)
{
    return static_cast<int>((static_cast<unsigned>(index) << 16) | ((static_cast<unsigned>(size) << 8) & 0xFF00u) |
                            (static_cast<unsigned>(third) & 0xFFu));
}

void CZone::GetFontAttributes(int value, int& index, int& size, int& third)
{
    // Not masked, so a negative packed value gives a negative index, which CreateStyleFont has to
    // catch.
    index = value >> 16;
    size = (value >> 8) & 0xFF;
    third = value & 0xFF;
}

void CZone::GetAvailableFonts(CStringArray* fonts)
{
    if (!fonts)
        return;
    fonts->RemoveAll();
    // The position in this list is the index packed by MakeFontAttributes. Reordering or inserting
    // would make existing values select other faces, so new ones belong at the end.
    for (const wchar_t* face : {L"Arial", L"Arial Bold", L"Arial Black", L"Arial Narrow", L"Courier New",
                                L"Courier New Bold", L"Tahoma", L"Tahoma Bold", L"Verdana", L"Verdana Bold"})
        fonts->Add(face);
}

void CZone::ReadBackgrounds(COLORREF& first, COLORREF& second, COLORREF& third, COLORREF& fourth) const
{
    // The screen's background stands in for each colour that the zone has no variable for.
    const COLORREF bkg = ScreenBackground();
    first = GetColorVariable("Bkg Color", bkg);
    second = GetColorVariable("Bkg Color 2", bkg);
    third = GetColorVariable("Bkg Color 3", bkg);
    fourth = GetColorVariable("Bkg Color 4", bkg);
}

void CZone::CreateStyleFont(CFont& font, int attributes, int maxSize, const wchar_t* fallbackFace)
{
    int index = 0;
    int size = 0;
    int third = 0;
    GetFontAttributes(attributes, index, size, third);
    // Sizes outside 4 to maxSize, including the 0 of unset attributes, become 10 points.
    if (size < 4 || size > maxSize)
        size = 10;
    CStringArray fonts;
    GetAvailableFonts(&fonts);
    // An index outside the list selects the caller's fallback face.
    const CString face = index >= 0 && index < fonts.GetSize() ? fonts.GetAt(index) : CString(fallbackFace);
    // CreatePointFont takes tenths of a point, so 10 is passed as 100.
    font.CreatePointFont(size * 10, face);
}
