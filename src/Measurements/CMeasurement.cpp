/*
 * Base behaviour of the measuring tools: placing and dragging calipers, life cycle signals,
 * conversion from pixels to microns, and drawing. A pointer move goes to the caliper that
 * m_calMoving names, with -1 for none held; Trigger announces the tool, and Finish labels it and
 * lets the caliper go. Derived tools do their own step and then call the base version. Conversions
 * read m_variables, filled by SetVariables, and choose the pane from m_currentPoint, so the last
 * pointer position affects the result.
 */
#include "Measurements/CMeasurement.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CMeasurementsApp.h"
#include "Measurements/MeasurementSettings.h"
#include "commonui/LocalizedText.h"
#include "platform/Guid.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Shared by all tools and read again from the profile whenever one is constructed, though not when
// one is copied.
int CMeasurement::m_defaultConnectPointSize = 1;

namespace {

std::wstring newUniqueId()
{
    GUID guid;
    if (!CoCreateGuid(&guid))
        return {};
    // The third group in lower-case digits: ids already stored depend on it.
    return platform::wformat(L"%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X",
                             static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                             guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                             guid.Data4[6], guid.Data4[7]);
}

CWnd* zoneWindow(HWND window)
{
    return window ? CWnd::FromHandle(window) : nullptr;
}

double pixelDistance(const UPoint& a, const UPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Start value for nearest searches, and what GetNearestCaliperDistance returns when there are no
// calipers.
constexpr double kFarAway = 999999999;

} // namespace

CMeasurement::CMeasurement() : m_penStyle(PS_DOT), m_uniqueId(newUniqueId())
{
    bindSlot();
    readProfile();
}

// Signals are not copied, so listeners of the original do not hear the copy, and the slot is bound
// to the new object. The unique id is copied, so both match the same entries in the value stack.
CMeasurement::CMeasurement(const CMeasurement& other)
    : m_calipers(other.m_calipers), m_zoneWindow(other.m_zoneWindow), m_calMoving(other.m_calMoving),
      m_currentPoint(other.m_currentPoint), m_drawLines(other.m_drawLines), m_drawDashes(other.m_drawDashes),
      m_penStyle(other.m_penStyle), m_color(other.m_color), m_caliperStyle(other.m_caliperStyle),
      m_traceData(other.m_traceData), m_descriptor(other.m_descriptor), m_fetus(other.m_fetus),
      m_values(other.m_values), m_displayLines(other.m_displayLines), m_columnId(other.m_columnId),
      m_uniqueId(other.m_uniqueId), m_generateTestCases(other.m_generateTestCases), m_variables(other.m_variables),
      m_destroyed(other.m_destroyed), m_cascaded(other.m_cascaded), m_visible(other.m_visible),
      m_gaOrEdd(other.m_gaOrEdd)
{
    bindSlot();
}

CMeasurement::~CMeasurement()
{
    // Set before the signal, so that a handler calling Finish gets only the null deactivation and
    // none of the labelling.
    m_destroyed = true;
    m_destroySignal(this);
    m_calipers.clear();
}

void CMeasurement::bindSlot()
{
    m_userModifiedSlot.bind(this, &CMeasurement::OnUserModifiedValue);
}

void CMeasurement::readProfile()
{
    const CMeasurementsApp& app = CMeasurementsApp::instance();
    m_generateTestCases = app.GetProfileIntW(kMeasurementSettings, L"GenerateTestCases", 0) != 0;
    m_drawDashes = app.GetProfileIntW(kMeasurementSettings, L"DrawDashes", 0) != 0;
    m_drawLines = app.GetProfileIntW(kMeasurementSettings, L"DrawLines", 1) != 0;
    // A COLORREF holds red in its low byte, so the default 0xFFFF00 is full blue and green, which
    // is cyan.
    m_color = static_cast<COLORREF>(app.GetProfileIntW(kMeasurementSettings, L"MmtColor", 0xFFFF00));
    m_defaultConnectPointSize = app.GetProfileIntW(kMeasurementSettings, L"ConnectPointSize", 1);
    m_gaOrEdd = app.GetProfileIntW(kMeasurementSettings, L"DisplayGAorEDD", 0);
}

bool CMeasurement::Create(const CMeasurementDescriptor& descriptor)
{
    m_descriptor = descriptor;
    const auto& unitMap = CMeasurementsApp::instance().m_unitMap;
    for (CToolItem& item : m_descriptor.getItems()) {
        // A unit the user chose wins over the preference map. The map is consulted once per item,
        // so a preferred unit is not itself mapped further.
        if (item.isSetByUser())
            continue;
        const auto preferred = unitMap.find(item.getUnit());
        if (preferred != unitMap.end())
            item.setUnit(preferred->second);
    }
    return true;
}

CString CMeasurement::GetToolName() const
{
    return GetStr(GetToolStringID());
}

std::wstring CMeasurement::GetShortName() const
{
    const auto& items = m_descriptor.getItems();
    return items.empty() ? L"-" : items.front().getName();
}

void CMeasurement::SetFetus(int fetus)
{
    // The cast turns a negative number into a huge one, so a single comparison rejects everything
    // outside 0 to 7. A rejected number leaves the old one in place.
    if (m_descriptor.supportsFetus() && static_cast<unsigned int>(fetus) <= 7)
        m_fetus = fetus;
}

unsigned int CMeasurement::autoSelectMethod() const
{
    return static_cast<unsigned int>(m_descriptor.autoSelectMethod());
}

std::vector<mmtproperty::MmtProperty> CMeasurement::getProperties(
    const std::set<std::pair<std::wstring, CValue>>&) const
{
    return {};
}

std::vector<mmtproperty::MmtProperty> CMeasurement::getProperties() const
{
    return {};
}

void CMeasurement::GetDisplays(std::set<EDisplayType>& displays) const
{
    // The base tool belongs to no display; derived tools insert theirs, and SupportsDisplay asks
    // through this virtual method.
    displays.clear();
}

bool CMeasurement::SupportsDisplay(EDisplayType display) const
{
    std::set<EDisplayType> displays;
    GetDisplays(displays);
    return displays.count(display) != 0;
}

// Calipers

UPoint CMeasurement::GetCaliperPt(unsigned int n) const
{
    // An index past the end yields a default point, so callers may ask without checking the count
    // first.
    return n < m_calipers.size() ? m_calipers[n].GetPos() : UPoint();
}

bool CMeasurement::AddCaliper(const UPoint& point)
{
    CCaliper caliper;
    caliper.Create(point, m_caliperStyle);
    m_calipers.push_back(caliper);
    // The position is already right; this call is for the crowding check, which has to take the
    // new caliper into account.
    MoveCaliper(static_cast<int>(m_calipers.size()) - 1, point);
    return true;
}

bool CMeasurement::MoveCaliper(int n, const UPoint& point)
{
    // Also covers -1, so Move does nothing to the calipers while none is held.
    if (n < 0 || n >= static_cast<int>(m_calipers.size()))
        return false;
    m_calipers[n].Move(point);
    // Marks closer than this would overlap at full size.
    constexpr int kCrowded = 50;
    // All marks go back to full size before the pairs are compared, otherwise a caliper dragged
    // out of a crowd would stay small.
    for (CCaliper& caliper : m_calipers)
        caliper.SetHalfSize(false);
    for (std::size_t i = 0; i < m_calipers.size(); ++i) {
        for (std::size_t j = i + 1; j < m_calipers.size(); ++j) {
            const UPoint& a = m_calipers[i].GetPos();
            const UPoint& b = m_calipers[j].GetPos();
            // Both axes must be close: gaps of 49 and 49 shrink the two marks, gaps of 10 and 50
            // do not.
            if (std::abs(a.x - b.x) < kCrowded && std::abs(a.y - b.y) < kCrowded) {
                m_calipers[i].SetHalfSize(true);
                m_calipers[j].SetHalfSize(true);
            }
        }
    }
    return true;
}

CCaliper* CMeasurement::GetActiveCaliper()
{
    if (m_calMoving < 0 || m_calMoving >= static_cast<int>(m_calipers.size()))
        return nullptr;
    // Points into the vector, so it is valid only until a caliper is added or removed.
    return &m_calipers[m_calMoving];
}

void CMeasurement::MovePlacingFirstCaliper(const UPoint& point)
{
    // The qualified call bypasses overrides, so a derived Move can use this helper without calling
    // itself.
    CMeasurement::Move(point);
    if (GetCaliperCount() == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    }
    if (GetCalMoving() != -1)
        CalcValue();
}

void CMeasurement::TriggerPlacingInTurn(unsigned int total)
{
    const unsigned int count = GetCaliperCount();
    // Checked first, so a finished or half-placed tool is picked up again instead of gaining a
    // caliper.
    if (GetCalMoving() == -1 && count >= 1) {
        LockToNearestCaliper();
    } else if (count >= total) {
        // Steps on to the next caliper and wraps round: with a total of 4, holding 3 leads to 0.
        // The total must be at least 1, as it is the divisor.
        LockToCaliper(static_cast<unsigned int>(GetCalMoving() + 1) % total);
    } else {
        AddCaliper(GetCurrentPt());
        LockToCaliper(GetCaliperCount() - 1);
    }
    CMeasurement::Trigger();
}

bool CMeasurement::DropLastCaliper()
{
    // The only caliper is never dropped, and nothing is dropped unless one is being held.
    if (GetCaliperCount() < 2 || GetCalMoving() == -1)
        return false;
    m_calipers.pop_back();
    // The hold moves to the new last caliper, and the value is recalculated because the old one
    // included the removed point.
    LockToCaliper(GetCaliperCount() - 1);
    CalcValue();
    return true;
}

void CMeasurement::Highlight(bool highlight)
{
    for (CCaliper& caliper : m_calipers)
        caliper.SetThickness(highlight ? 2 : 1);
}

void CMeasurement::SetCaliperTextPos(int dx, int dy)
{
    for (CCaliper& caliper : m_calipers)
        caliper.SetTextPos(dx, dy);
}

void CMeasurement::SetCalipersText(const std::wstring& label)
{
    if (m_calipers.empty())
        return;
    if (m_calipers.size() != 2) {
        m_calipers[0].SetText(label, false, true);
        return;
    }
    if (GetType() == 4) {
        // The two velocities of a Velocity2 tool are named for what they mark.
        m_calipers[0].SetText(L"PSV", false, true);
        m_calipers[1].SetText(L"EDV", false, true);
        return;
    }
    const UPoint first = m_calipers[0].GetPos();
    const UPoint second = m_calipers[1].GetPos();
    // The flags compare the two positions. For calipers at (10, 40) and (90, 20) the first gets
    // false, false and the second true, true. With lines switched on, only the first one's label
    // is set.
    m_calipers[0].SetText(label, second.x < first.x, first.y < second.y);
    if (!m_drawLines)
        m_calipers[1].SetText(label, first.x < second.x, second.y < first.y);
}

bool CMeasurement::LockToCaliper(unsigned int n)
{
    CWnd* window = zoneWindow(m_zoneWindow);
    // A point of (0, 0) counts as no caliper. On failure the previously held caliper stays held
    // and the cursor does not move.
    if (!window || GetCaliperPt(n) == UPoint(0, 0))
        return false;
    m_currentPoint = GetCaliperPt(n);
    // Calipers are kept in client coordinates while the cursor is set in screen coordinates, hence
    // the conversion on a copy.
    POINT screen{m_currentPoint.x, m_currentPoint.y};
    window->ClientToScreen(&screen);
    platform::gui::setCursorPos(screen.x, screen.y);
    m_calMoving = static_cast<int>(n);
    return true;
}

bool CMeasurement::LockToNearestCaliper()
{
    double nearest = kFarAway;
    // Starts at the last caliper as a fallback, and at -1 for an empty list, which the check below
    // turns into false. Equal distances keep the earlier caliper.
    int index = static_cast<int>(m_calipers.size()) - 1;
    for (std::size_t i = 0; i < m_calipers.size(); ++i) {
        const double distance = pixelDistance(m_calipers[i].GetPos(), m_currentPoint);
        if (distance < nearest) {
            nearest = distance;
            index = static_cast<int>(i);
        }
    }
    if (index < 0)
        return false;
    return LockToCaliper(static_cast<unsigned int>(index));
}

double CMeasurement::GetNearestCaliperDistance(const UPoint& point) const
{
    double nearest = kFarAway;
    for (const CCaliper& caliper : m_calipers)
        nearest = std::min(nearest, pixelDistance(caliper.GetPos(), point));
    return nearest;
}

// Life cycle

void CMeasurement::Move(const UPoint& point)
{
    // Recorded even when no caliper follows, because a later trigger places its caliper here and
    // the pane lookup reads it.
    m_currentPoint = point;
    if (MoveCaliper(m_calMoving, point))
        m_moveSignal(this);
}

void CMeasurement::Trigger()
{
    // Blanks the label that Finish wrote, since the tool is being edited again.
    SetCalipersText(L"");
    Highlight(false);
    UpdateDisplay(true);
    // Asking to become the active tool needs the measurement collection's
    // active tool to compare with; without a collection nobody is asked.
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    if (collection && collection->GetActiveMmt() != this)
        m_activateSignal(signalArgument());
    m_triggerSignal(signalArgument());
}

void CMeasurement::Finish()
{
    if (m_destroyed) {
        // Passes null rather than this, so that receivers do not get hold of an object being
        // destroyed.
        m_deactivateSignal(nullptr);
        return;
    }
    // An incomplete tool, or one without a window, keeps its held caliper and signals nothing.
    if (!IsComplete() || !zoneWindow(m_zoneWindow))
        return;
    // Fetus letters and numbering against earlier tools come from the
    // measurement collection; a tool finished outside one is labelled with
    // its short name alone.
    CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    const std::wstring prefix = fetusPrefix();
    const std::wstring shortName = GetShortName();
    // Numbers the tool only while its index is empty, so finishing again after an edit keeps the
    // first number.
    if (collection && m_descriptor.getIndex().empty() &&
        ((m_descriptor.getParentPkg() && m_descriptor.getParentPkg()->IsGeneralPackage()) || shortName == L"D" ||
         m_descriptor.getNumberItems()))
        SetIndex(std::to_wstring(collection->GetMmtCount(m_descriptor.getId(), false)) + L" ");
    SetCalipersText(prefix + shortName + m_descriptor.getSeparationChar() + m_descriptor.getIndex());
    // Sent while m_calMoving still names the held caliper; the release follows.
    m_deactivateSignal(this);
    m_calMoving = -1;
    UpdateDisplay(true);
    if (collection && m_descriptor.supportsAutoTrace())
        collection->m_onRemoveMeasurementTool(this);
    if (m_generateTestCases)
        DumpState();
}

void CMeasurement::removeStackValues()
{
    auto& stack = CMeasurementsApp::instance().m_valueStack;
    // Walks from the back, so erasing an entry shifts only those already visited. The values are
    // owned by the stack and are freed before their entry goes.
    for (auto entry = stack.size(); entry-- > 0;) {
        if (stack[entry].first != m_uniqueId)
            continue;
        delete stack[entry].second;
        stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(entry));
    }
}

// The tool must have been created with new, and the caller must not touch it after this call
// unless CanDelete refused. The stack entries go first because they are found by this object's id.
void CMeasurement::Delete()
{
    if (!CanDelete())
        return;
    removeStackValues();
    delete this;
}

void CMeasurement::Reset()
{
    // The object and its unique id survive a reset, and CanDelete is not asked. The stack entries
    // are freed along with the tool's own values.
    m_calipers.clear();
    removeStackValues();
    m_values.clear();
    UpdateDisplay(false);
}

void CMeasurement::Clear()
{
    // Takes the tool off the application's list without destroying it. A tool that is not listed
    // sends no refresh signal.
    auto& tools = CMeasurementsApp::instance().m_tools;
    const auto found = std::find(tools.begin(), tools.end(), this);
    if (found == tools.end())
        return;
    tools.erase(found);
    m_refreshSignal(this);
}

bool CMeasurement::CanDelete() const
{
    // Refuses only when the tool still has values while the value stack is empty.
    return !CMeasurementsApp::instance().m_valueStack.empty() || m_values.empty();
}

void CMeasurement::OnUserModifiedValue(CMeasurementValue*)
{
    // Once the user has overridden a value, the calipers, dots and lines are no longer drawn.
    m_visible = 0;
}

// Variables and geometry

bool CMeasurement::SetVariables()
{
    // The variables of each zone window are kept by the measurement
    // collection; without one there is nothing to copy.
    const CMeasurementCollection* collection = CMeasurementsApp::instance().m_collection;
    const MeasurementVar* variables = collection ? collection->GetVariables(m_zoneWindow) : nullptr;
    if (!variables)
        return false;
    // A copy, so later changes in the collection reach this tool only when SetVariables is called
    // again.
    m_variables = *variables;
    return true;
}

int CMeasurement::GetVariable(tMeasurementVariable index) const
{
    // Pixel size and PRP can differ between panes, so they are resolved by the pointer's position;
    // the rest is read directly.
    switch (index) {
    case mvMicronsX:
    case mvMicronsY: return DetermineMicronsXY(index);
    case mvPRP: return DeterminePrp();
    default: return m_variables.GetValue(index);
    }
}

namespace {

// Which half of the zone window a point lies in. The middle belongs to the right and lower halves:
// in a window 800 wide, x = 400 is right. Without a window the size is zero, so any non-negative
// point counts as right and lower.
struct Halves {
    bool right;
    bool lower;
};

Halves halvesOf(HWND window, const UPoint& point)
{
    RECT client{0, 0, 0, 0};
    if (CWnd* wnd = zoneWindow(window))
        wnd->GetClientRect(&client);
    const int halfWidth = (client.right - client.left) / 2;
    const int halfHeight = (client.bottom - client.top) / 2;
    return Halves{point.x >= halfWidth, point.y >= halfHeight};
}

} // namespace

int CMeasurement::DetermineMicronsXY(unsigned int axis) const
{
    // The axis arrives as the variable's own index, 1 for x and 2 for y.
    if (axis != 1 && axis != 2)
        return -1;
    const bool x = axis == 1;
    int first = m_variables.GetValue(x ? mvMicronsX : mvMicronsY);
    if (m_variables.GetValue(mvPanoView) != 0) {
        // The zoom is a percentage: 90 microns at 200 become 45, cut to a whole number. A zoom of
        // 0 leaves the size alone. Only the first pane's value is adjusted.
        const double zoom = m_variables.GetValue(mvPanoZoom) / 100.0;
        if (zoom != 0)
            first = static_cast<int>(first / zoom);
    }
    const Halves halves = halvesOf(m_zoneWindow, m_currentPoint);
    const int layout = m_variables.GetValue(mvLayout);
    auto pick = [&](tMeasurementVariable xIndex, tMeasurementVariable yIndex) {
        return m_variables.GetValue(x ? xIndex : yIndex);
    };
    if (layout == 2 && halves.right)
        return pick(mvMicronsX2, mvMicronsY2);
    // Four panes are numbered row by row: upper left 1, upper right 2, lower left 3, lower right
    // 4. Upper left falls through to the first value, as do the left half of layout 2 and all
    // other layouts.
    if (layout == 4) {
        if (halves.right)
            return halves.lower ? pick(mvMicronsX4, mvMicronsY4) : pick(mvMicronsX2, mvMicronsY2);
        if (halves.lower)
            return pick(mvMicronsX3, mvMicronsY3);
    }
    return first;
}

int CMeasurement::DeterminePrp() const
{
    // Only the two-pane layout has a second PRP; with four panes the first one applies everywhere.
    const bool right = halvesOf(m_zoneWindow, m_currentPoint).right;
    return m_variables.GetValue(mvLayout) == 2 && right ? m_variables.GetValue(mvPRP2)
                                                       : m_variables.GetValue(mvPRP);
}

namespace {

double micronDistance(const UPoint& from, const UPoint& to, double micronsX, double micronsY)
{
    // Each axis is scaled before the root is taken, since pixels need not be square: 3 columns at
    // 100 and 2 rows at 200 microns give 300 and 400, so 500.
    const double dx = std::abs(from.x - to.x) * micronsX;
    const double dy = std::abs(from.y - to.y) * micronsY;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

CValue CMeasurement::CalcDistance(const UPoint& from, const UPoint& to) const
{
    return CValue(micronDistance(from, to, GetVariable(mvMicronsX), GetVariable(mvMicronsY)), CValue::UNIT_UM);
}

CValue CMeasurement::CalcDistance(const Gdiplus::PointF& from, const Gdiplus::PointF& to) const
{
    const double sx = GetVariable(mvMicronsX);
    const double sy = GetVariable(mvMicronsY);
    // Keeps the fractions of the points, which the UPoint version does not have.
    const double dx = std::fabs(from.X - to.X) * sx;
    const double dy = std::fabs(from.Y - to.Y) * sy;
    return CValue(std::sqrt(dx * dx + dy * dy), CValue::UNIT_UM);
}

CValue CMeasurement::CalcCircumference(const std::vector<UPoint>& points, bool closed) const
{
    // The pixel size is looked up once: it depends on where the pointer is,
    // not on the segment, and a trace has thousands of them.
    const double sx = GetVariable(mvMicronsX);
    const double sy = GetVariable(mvMicronsY);
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += micronDistance(points[i - 1], points[i], sx, sy);
    // Closing takes at least three points; with two it would count the same segment twice. An
    // empty or single-point trace totals 0.
    if (closed && points.size() >= 3)
        total += micronDistance(points.back(), points.front(), sx, sy);
    return CValue(total, CValue::UNIT_UM);
}

namespace {

// Whole pixels at the pixel size; nothing covered has no area at all.
CValue areaOfPixels(std::int64_t pixels, double micronsX, double micronsY)
{
    if (pixels <= 0)
        return CValue();
    return CValue(static_cast<double>(pixels) * micronsX * micronsY, CValue::UNIT_UM2);
}

} // namespace

CValue CMeasurement::CalcArea(const std::vector<UPoint>& points) const
{
    // Counted straight from the outline: a region of a long trace is slow to
    // build, and only its pixel count is needed.
    const std::vector<POINT> outline(points.begin(), points.end());
    return areaOfPixels(CRgn::CountPolygonPixels(outline.data(), static_cast<int>(outline.size())),
                        GetVariable(mvMicronsX), GetVariable(mvMicronsY));
}

CValue CMeasurement::CalcArea(CDC* dc) const
{
    return areaOfPixels(CRgn::CountPathPixels(dc), GetVariable(mvMicronsX), GetVariable(mvMicronsY));
}

// Drawing

void CMeasurement::Draw(CDC* dc, bool mask)
{
    if (m_visible)
        DrawCalipers(dc, mask);
}

void CMeasurement::DrawCalipers(CDC* dc, bool mask)
{
    // The held caliper is drawn with state 1, the others with 0.
    for (std::size_t i = 0; i < m_calipers.size(); ++i)
        m_calipers[i].DrawCaliper(dc, mask, static_cast<int>(i) == m_calMoving ? 1 : 0);
}

void CMeasurement::DrawConnectPoint(CDC* dc, int x, int y, COLORREF color, int size)
{
    if (!m_visible || !dc)
        return;
    dc->SetPixel(x, y, color);
    // A negative size asks for the profile's default.
    if (size < 0)
        size = m_defaultConnectPointSize;
    // The block runs from -size to size - 1, so size 1 paints 2 by 2 pixels with (x, y) at the
    // lower right. Size 0 leaves just the pixel set above.
    for (int i = -size; i < size; ++i) {
        for (int j = -size; j < size; ++j)
            dc->SetPixel(x + i, y + j, color);
    }
}

void CMeasurement::DrawLine(CDC* dc, UPoint from, UPoint to, bool mask, int spacing, bool penLine, bool always)
{
    // The always flag overrides the line setting but not a hidden tool.
    if (!m_visible || !dc || (!m_drawLines && !always))
        return;
    const COLORREF color = mask ? RGB(0, 0, 0) : m_color;
    if (penLine || m_drawDashes) {
        CPen pen(m_penStyle, 1, color);
        CPen* previous = dc->SelectObject(&pen);
        dc->MoveTo(from.x, from.y);
        dc->LineTo(to.x, to.y);
        // The old pen goes back before the local one is destroyed, so the context never keeps a
        // dead pen.
        dc->SelectObject(previous);
        return;
    }
    if (spacing <= 0) {
        // A dot every 5 mm on coarse images, every millimetre otherwise.
        const int sx = GetVariable(mvMicronsX);
        // At 200 microns this gives 25 pixels, at 100 it gives 10.
        if (sx > 150)
            spacing = 5000 / sx;
        else if (sx != 0)
            spacing = 1000 / sx;
        // Catches a pixel size of zero or below, and one so coarse that the division gives 0; the
        // loops below would never end with a step of 0.
        if (spacing <= 0)
            spacing = 5;
    }
    // Dots are stepped along the longer axis, so a steep line does not end up with wide gaps. An
    // exact diagonal is stepped by rows.
    const bool horizontal = std::abs(to.y - from.y) < std::abs(to.x - from.x);
    // The loops only count upwards, so the ends are swapped when needed.
    if (horizontal ? from.x > to.x : from.y > to.y)
        std::swap(from, to);
    double slope = 0;
    double intercept = 0;
    // A vertical line would divide by zero; its slope stays 0 and the row loop uses the fixed
    // column instead.
    if (from.x != to.x) {
        slope = static_cast<double>(from.y - to.y) / (from.x - to.x);
        intercept = from.y - std::trunc(from.x * slope);
    }
    if (horizontal) {
        // One spacing at each end stays free of dots. From (10, 20) to (110, 70) with spacing 20
        // the slope is 0.5 and the intercept 15, so dots fall at x = 30, 50 and 70, the first at y
        // = 30.
        for (int x = from.x + spacing; x < to.x - spacing; x += spacing)
            DrawConnectPoint(dc, x, static_cast<int>(std::trunc(x * slope) + intercept), color, -1);
        return;
    }
    for (int y = from.y + spacing; y < to.y - spacing; y += spacing) {
        const int x = slope == 0 ? from.x : static_cast<int>(std::trunc((y - intercept) / slope));
        DrawConnectPoint(dc, x, y, color, -1);
    }
}
