/*
 * Drives the automatic trace tool from the seed to the published distances, the drawing and the
 * editing of the contour. A scripted engine supplies a known boundary, so the long and short axes
 * can be worked out by hand, and a subclass of the tool opens the protected steps for direct
 * calls. One pixel measures 100 µm unless a test changes it. The engine is static and shared by
 * the tools, so the fixture destroys it after each test, and the tool class has to be registered
 * before the rig builds its tool.
 */
#include "ToolRig.h"

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngineFollicle.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// An engine that answers the boundary the test gives it.
class ScriptedEngine : public CAutoTraceComputeEngine {
public:
    explicit ScriptedEngine(std::vector<UPoint> points) : CAutoTraceComputeEngine(eFollicleEngine), boundary(std::move(points)) {}
    void CalcOutputBoundary(std::vector<UPoint>& out) override
    {
        // Counting the calls shows whether a step traced again or worked on the boundary already
        // held.
        ++traces;
        out = boundary;
    }
    void ResetAlgorithmParam() override {}
    // The engine settles on half the level it is asked for.
    int SetOverallLevel(int level) override
    {
        // The requested level is kept as it arrived, after the tool's clamping. Half of it is
        // returned, so a test can tell the engine's answer from the request: 20 becomes 10.
        levels.push_back(level);
        return level / 2;
    }

    std::vector<UPoint> boundary;
    int traces = 0;
    std::vector<int> levels;
};

// The traced tool with its automatic mode switched by the test; it starts automatic.
class ScriptedTrace : public CAutoTrace {
public:
    // Automatic from the start, so the tool built by the factory traces without further
    // preparation.
    ScriptedTrace() { m_autoMode = true; }
    void SetAutoMode(bool on) override { m_autoMode = on; }
    // Leaves automatic mode but remembers where the tool came from; the two flags together decide
    // which items it offers.
    void Convert2Manual() override
    {
        m_autoMode = false;
        m_convertedToManual = true;
    }

    using CAutoTrace::CalcAreaCircValues;
    using CAutoTrace::CalcAxesValue;
    using CAutoTrace::CalcAxesValue2;
    using CAutoTrace::CalcAxesValue3;
    using CAutoTrace::CalMinorAxisPoint;
    using CAutoTrace::CreateDummyBoundary;
    using CAutoTrace::m_areaVal;
    using CAutoTrace::m_distanceTuneIndex;
    using CAutoTrace::m_editPts;
    using CAutoTrace::m_longAxisVal;
    using CAutoTrace::m_shortAxisVal;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The colour in which the boundary is drawn. The drawing tests search for this exact value.
constexpr COLORREF kGrey = RGB(150, 150, 150);

// A white bitmap in memory to draw on. The bitmap must be selected before the fill, as a fresh
// memory context has no surface of that size.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(400, 400, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 400, 400), kWhite);
    }
    // Counts the matching pixels of a rectangle, with both corners included.
    int count(int x0, int y0, int x1, int y1, bool (*wanted)(COLORREF)) const
    {
        int found = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                found += wanted(const_cast<CDC&>(dc).GetPixel(x, y)) ? 1 : 0;
        return found;
    }
};

bool isGrey(COLORREF c)
{
    return c == kGrey;
}
// Neither background nor outline, which leaves the calipers and the axes.
bool isMarked(COLORREF c)
{
    return c != kWhite && c != kGrey;
}

// The corners run around the box from (x0, y0), so points 0 and 2 form one diagonal and points 1
// and 2 the side at x1.
std::vector<UPoint> box(int x0, int y0, int x1, int y1)
{
    return {UPoint(x0, y0), UPoint(x1, y0), UPoint(x1, y1), UPoint(x0, y1)};
}

// count points of an ellipse of semi-axes a and b turned by the angle, rounded to pixels.
std::vector<UPoint> ellipse(double cx, double cy, double a, double b, double degrees, int count)
{
    // The point at angle t is computed on the upright ellipse, then turned about the centre and
    // rounded. Without a turn, point 0 is (cx + a, cy), and the index grows with the angle.
    const double turn = degrees * std::numbers::pi / 180;
    std::vector<UPoint> points;
    for (int n = 0; n < count; ++n) {
        const double t = 2 * std::numbers::pi * n / count;
        const double x = a * std::cos(t);
        const double y = b * std::sin(t);
        points.emplace_back(static_cast<int>(std::lround(cx + x * std::cos(turn) - y * std::sin(turn))),
                            static_cast<int>(std::lround(cy + x * std::sin(turn) + y * std::cos(turn))));
    }
    return points;
}

// Length in pixels, regardless of the pixel size; the axis must hold its two ends.
double pixels(const std::vector<UPoint>& axis)
{
    return std::hypot(axis[1].x - axis[0].x, axis[1].y - axis[0].y);
}

// The factory makes the scripted tool for the follicle type.
void registerScriptedTrace()
{
    CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(44)),
                                       [](bool) -> CMeasurement* { return new ScriptedTrace; });
}

class AutoTraceToolTest : public ::testing::Test {
protected:
    // The comma expression registers the scripted class before the rig is constructed with type
    // 44. The rig would otherwise build a tool that tool() cannot use.
    AutoTraceToolTest() : rig((registerScriptedTrace(), 44)) { rebuild(); }
    // The engine is static and would carry its scripted boundary into the next test.
    ~AutoTraceToolTest() override { CAutoTrace::DestroyEngine(); }

    void rebuild()
    {
        // The class is registered directly before the build, so the new tool is a ScriptedTrace. A
        // rebuild also gives a tool without the flags, points and edit copy of the old one.
        registerScriptedTrace();
        rig.build();
    }
    ScriptedTrace& tool() { return rig.as<ScriptedTrace>(); }
    ScriptedEngine& install(std::vector<UPoint> boundary)
    {
        auto engine = std::make_unique<ScriptedEngine>(std::move(boundary));
        // The reference is taken before the ownership moves to CAutoTrace. It stays usable until
        // the engine is replaced or destroyed.
        ScriptedEngine& kept = *engine;
        CAutoTrace::InstallEngine(std::move(engine));
        return kept;
    }
    // The published "DST" values in micrometres, in the tool's order.
    std::vector<double> distances()
    {
        std::vector<double> values;
        for (const CMeasurementValue* value : tool().GetSubMeasurements()) {
            // Entries may be null, and other items than the distances are passed over.
            if (!value || value->getToolItem().getName() != L"DST")
                continue;
            // The conversion changes the object it is called on, so it works on a copy.
            CValue plain = value->getValueVariant();
            plain.convert(CValue::UNIT_UM);
            values.push_back(plain.getValue());
        }
        return values;
    }
    // Measures a given boundary without an engine: setting the distance tuning index computes the
    // axes from the points already held.
    void trace(const std::vector<UPoint>& boundary, const UPoint& seed)
    {
        tool().SetBoundaryPoints(boundary);
        tool().SetSeedPos(seed, 0, 0);
        tool().SetDistanceTuneIndex(0);
    }

    ToolRig rig;
};

TEST_F(AutoTraceToolTest, SharedEngineIsKeptPerTypeAndDestroyed)
{
    ScriptedEngine& engine = install({});
    // Asking for the type that is already installed keeps the engine, so its seed and image
    // survive repeated calls.
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    EXPECT_EQ(CAutoTrace::GetEngine(), &engine);
    const std::vector<unsigned char> image(6, 7);
    CAutoTrace::ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 3, 2});
    EXPECT_EQ(engine.GetInputRect().Width, 3);

    // Asking for no engine removes the shared one. The reference taken above must not be used from
    // here on.
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eNoEngine);
    EXPECT_EQ(CAutoTrace::GetEngine(), nullptr);
    // Without an engine the image has nowhere to go, and the call has to cope with that.
    CAutoTrace::ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 3, 2});
    CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
    // With nothing installed, the same request now creates the real follicle engine instead of
    // keeping a scripted one.
    EXPECT_NE(dynamic_cast<CAutoTraceComputeEngineFollicle*>(CAutoTrace::GetEngine()), nullptr);
    CAutoTrace::DestroyEngine();
}

TEST_F(AutoTraceToolTest, SeedsOnTheEdgeReseedButMeasureNothingAndNegativeOnesAreRefused)
{
    ScriptedEngine& engine = install(box(0, 0, 10, 4));
    // A seed with a coordinate of 0 is accepted and reaches the engine with its region, yet
    // CalcValue does not trace from it.
    EXPECT_TRUE(tool().SetSeedPos(UPoint(0, 5), 0.2f, 0.3f));
    EXPECT_EQ(engine.GetSeed(), UPoint(0, 5));
    EXPECT_FLOAT_EQ(engine.GetRoiX(), 0.2f);
    tool().CalcValue();
    EXPECT_EQ(engine.traces, 0);
    EXPECT_TRUE(distances().empty());

    // A negative coordinate is refused, so the engine keeps the seed (0, 5). The caliper has moved
    // to the refused position all the same.
    EXPECT_FALSE(tool().SetSeedPos(UPoint(-3, 5), 0, 0));
    EXPECT_EQ(engine.GetSeed(), UPoint(0, 5));
    EXPECT_EQ(rig.calipers(), std::vector<UPoint>{UPoint(-3, 5)});
}

TEST_F(AutoTraceToolTest, FineTuningIsClampedAndSettledByTheEngine)
{
    tool().SetSeedPos(UPoint(50, 60), 0, 0);
    // The range is -20 to 20. No engine is installed at this point, so the clamped index is kept
    // as it is.
    tool().SetFineTuneIndex(25);
    EXPECT_EQ(tool().GetFineTuneIndex(), 20);
    tool().SetFineTuneIndex(-31);
    EXPECT_EQ(tool().GetFineTuneIndex(), -20);
    EXPECT_EQ(tool().GetFineTuneMax(), 20);

    ScriptedEngine& engine = install(box(40, 50, 60, 70));
    // Gives the engine a foreign seed and region, so the checks below show that tuning hands it
    // the tool's own values again before tracing.
    engine.ResetSeed(UPoint(1, 1), 0.5f, 0.5f);
    tool().SetFineTuneIndex(25);
    // The request of 25 is clamped to 20 before it reaches the engine. The engine settles on 10,
    // and that is the index the tool reports.
    EXPECT_EQ(engine.levels, std::vector<int>{20});
    EXPECT_EQ(tool().GetFineTuneIndex(), 10);
    EXPECT_EQ(engine.GetSeed(), UPoint(50, 60));
    EXPECT_FLOAT_EQ(engine.GetRoiX(), 0.0f);
    // One tuning step costs one trace and publishes both axes.
    EXPECT_EQ(engine.traces, 1);
    EXPECT_EQ(distances().size(), 2u);

    // Distance tuning recomputes the axes of the boundary already held.
    tool().SetDistanceTuneIndex(7);
    EXPECT_EQ(tool().GetDistanceTuneIndex(), 7);
    EXPECT_EQ(engine.traces, 1);
    EXPECT_EQ(tool().GetBoundaryPoints(), box(40, 50, 60, 70));
    EXPECT_EQ(distances().size(), 2u);
}

TEST_F(AutoTraceToolTest, TraceGivesLongAxisThenShortAxisAndPlacesTheText)
{
    // The box is 100 by 40 pixels. Its diagonal, about 107.7 pixels or 10770 µm, is the longest
    // chord, and the side of 40 pixels or 4000 µm becomes the short axis.
    install(box(100, 50, 200, 90));
    const auto lines = LogLineCapture::during([&] {
        tool().SetSeedPos(UPoint(95, 60), 0.25f, 0.5f);
        tool().CalcValue();
    });
    ASSERT_EQ(tool().GetLongAxisPoints(), (std::vector<UPoint>{UPoint(100, 50), UPoint(200, 90)}));
    EXPECT_EQ(tool().GetShortAxisPoints(), (std::vector<UPoint>{UPoint(200, 50), UPoint(200, 90)}));
    // The order matters: the long axis is published first and the short one second.
    const std::vector<double> values = distances();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], std::hypot(100.0, 40.0) * 100, 1e-6);
    EXPECT_NEAR(values[1], 40.0 * 100, 1e-6);
    EXPECT_EQ(tool().GetTextOffset(), UPoint(-5, 0));

    // Each text must appear exactly once, so a second calculation during one trace would fail here
    // too.
    const struct {
        const wchar_t* text;
        const wchar_t* level;
    } expected[] = {{L"SetSeedPos seed[95, 60], ROI[0.25, 0.50]", L"DEBUG"},
                    {L"CalcValue m_calBoundary[1], seed point[95, 60]", L"DEBUG"},
                    {L" CalcAxes ", L"TRACE"},
                    {L"new center (", L"TRACE"}};
    for (const auto& line : expected) {
        const auto found = linesWith(lines, line.text);
        ASSERT_EQ(found.size(), 1u) << line.text;
        EXPECT_NE(found[0].find(line.level), std::wstring::npos) << found[0];
    }
}

TEST_F(AutoTraceToolTest, ItemsAndDisplaysFollowTheMode)
{
    // A manual tool offers one distance and an automatic one two. A converted tool is manual as
    // well but keeps both, because the trace has already given it two axes.
    const struct {
        bool automatic;
        bool converted;
        std::size_t items;
    } cases[] = {{false, false, 1}, {true, false, 2}, {true, true, 2}};
    for (const auto& c : cases) {
        // A fresh tool for each case, as the mark left by the conversion would otherwise carry
        // over.
        rebuild();
        tool().SetAutoMode(c.automatic);
        if (c.converted)
            tool().Convert2Manual();
        std::vector<CToolItem> items;
        tool().GetItems(items);
        ASSERT_EQ(items.size(), c.items) << c.automatic << c.converted;
        for (const CToolItem& item : items)
            EXPECT_EQ(item.getName(), L"DST");
        std::set<EDisplayType> displays;
        tool().GetDisplays(displays);
        if (c.items == 2) {
            EXPECT_EQ(displays, (std::set<EDisplayType>{DISPLAY_B, DISPLAY_COMPOUND, DISPLAY_B_COLOR}));
        }
    }
}

TEST_F(AutoTraceToolTest, ValidBoundaryIsDrawnAsAClosedGreyOutline)
{
    tool().SetSeedPos(UPoint(200, 160), 0, 0);
    // Two points enclose nothing, so the tool is neither valid nor complete and no outline may
    // appear.
    tool().SetBoundaryPoints({UPoint(100, 100), UPoint(300, 100)});
    EXPECT_FALSE(tool().isValid());
    EXPECT_FALSE(tool().IsComplete());
    Canvas two;
    tool().Draw(&two.dc, false);
    EXPECT_EQ(two.count(0, 0, 399, 399, isGrey), 0);

    tool().SetBoundaryPoints({UPoint(100, 100), UPoint(300, 100), UPoint(200, 250)});
    EXPECT_TRUE(tool().isValid());
    EXPECT_TRUE(tool().IsComplete());
    Canvas triangle;
    tool().Draw(&triangle.dc, false);
    // Two pixels wide across each side, the closing one included.
    EXPECT_EQ(triangle.count(200, 90, 200, 110, isGrey), 2);
    // The closing side runs from (200, 250) back to (100, 100) and passes through (150, 175), the
    // middle of this window.
    EXPECT_GE(triangle.count(145, 170, 155, 180, isGrey), 2);
    // The inside of the triangle stays unfilled.
    EXPECT_EQ(triangle.count(190, 140, 210, 150, isGrey), 0);

    // Erasing paints over the outline in black instead of grey; (200, 100) lies on the top side.
    Canvas erased;
    tool().Draw(&erased.dc, true);
    EXPECT_EQ(erased.count(0, 0, 399, 399, isGrey), 0);
    EXPECT_EQ(erased.dc.GetPixel(200, 100), RGB(0, 0, 0));
}

TEST_F(AutoTraceToolTest, ProfileSwitchesLeaveOutBoundaryCalipersOrAxes)
{
    // First everything is drawn, then each part is switched off once while the other two stay on.
    const struct {
        int boundary;
        int caliper;
        int axes;
    } cases[] = {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (const auto& c : cases) {
        // The switches are written before the rebuild, so the new tool meets the values of this
        // case from its construction on.
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"FollicleAutoTraceDrawBoundary6_0", c.boundary);
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"FollicleAutoTraceDrawCaliper", c.caliper);
        sysutil::WriteProfileInt(L"Settings\\Measurements", L"FollicleAutoTraceDrawAxes", c.axes);
        rebuild();
        trace(box(100, 100, 300, 200), UPoint(150, 180));
        Canvas canvas;
        tool().Draw(&canvas.dc, false);
        const std::string label = std::to_string(c.boundary) + std::to_string(c.caliper) + std::to_string(c.axes);
        // The point (200, 100) lies in the middle of the box's top side, away from calipers and
        // axes.
        EXPECT_EQ(canvas.dc.GetPixel(200, 100) == kGrey, c.boundary == 1) << label;
        // The window lies just outside the corner (100, 100), where the long axis ends. Neither
        // the axis nor a grey outline pixel counts there, which leaves the caliper's mark.
        EXPECT_EQ(canvas.count(92, 92, 99, 99, isMarked) + canvas.count(92, 100, 99, 100, isMarked) > 0, c.caliper == 1)
            << label;
        // The box's centre (200, 150) is the middle of the diagonal and far from the outline.
        EXPECT_EQ(canvas.count(198, 148, 202, 152, isMarked) > 0, c.axes == 1) << label;
    }
}

TEST_F(AutoTraceToolTest, BoxAxesAndTheCentreRules)
{
    tool().SetBoundaryPoints(box(0, 0, 10, 4));
    // From here on the name box means the captured log lines and hides the helper function, so the
    // boundaries below are written out.
    const auto box = LogLineCapture::during([&] { ASSERT_TRUE(tool().CalcAxesValue2()); });
    EXPECT_EQ(tool().GetLongAxisPoints(), (std::vector<UPoint>{UPoint(0, 0), UPoint(10, 4)}));
    EXPECT_EQ(tool().GetShortAxisPoints(), (std::vector<UPoint>{UPoint(10, 0), UPoint(10, 4)}));
    EXPECT_EQ(linesWith(box, L"new center (5 2)").size(), 1u);

    // The centre is the middle of the two ends whichever comes first: (30, 40) and (10, 20) give
    // (20, 30). The level and the upright axis cover the directions without a slope.
    const struct {
        UPoint p;
        UPoint q;
        const wchar_t* centre;
    } cases[] = {{UPoint(10, 20), UPoint(30, 20), L"new center (20 20)"},
                 {UPoint(30, 40), UPoint(10, 20), L"new center (20 30)"},
                 {UPoint(10, 20), UPoint(10, 40), L"new center (10 30)"}};
    for (const auto& c : cases) {
        // Points 0 and 1 are the ends of the axis, as passed to the call below; (0, 0) is the
        // remaining point.
        tool().SetBoundaryPoints({c.p, c.q, UPoint(0, 0)});
        int first = -1;
        int second = -1;
        const auto lines = LogLineCapture::during([&] { tool().CalMinorAxisPoint(0, 1, first, second); });
        EXPECT_EQ(linesWith(lines, c.centre).size(), 1u) << c.centre;
    }

    // A point along the axis whose cosine rounds past one must not spoil the choice.
    tool().SetBoundaryPoints({UPoint(11, 17), UPoint(15, 11), UPoint(11, 15), UPoint(10, 10)});
    int first = -1;
    int second = -1;
    // The axis joins points 2 and 3 in the direction (1, 5). Seen from (10, 12), point 0 lies at
    // (1, 5), exactly along it, and point 1 at (5, -1), exactly across it, so point 1 must win.
    tool().CalMinorAxisPoint(2, 3, first, second);
    EXPECT_EQ(first, 1);

    // Nothing to measure: the axes stay as they were.
    tool().SetBoundaryPoints({});
    EXPECT_FALSE(tool().CalcAxesValue2());
    EXPECT_FALSE(tool().CalcAxesValue3());
    EXPECT_FALSE(tool().CalcAxesValue());
    EXPECT_FALSE(tool().CalcAreaCircValues());
    // The four failed calls have not cleared the axes found before.
    EXPECT_EQ(tool().GetLongAxisPoints().size(), 2u);
}

TEST_F(AutoTraceToolTest, AxesOfACircleAndATurnedEllipse)
{
    // A radius of 60 pixels gives 120 pixels or 12000 µm for both axes; the tolerance of 200 µm is
    // two pixels.
    tool().SetBoundaryPoints(ellipse(200, 200, 60, 60, 0, 512));
    ASSERT_TRUE(tool().CalcAxesValue2());
    EXPECT_NEAR(tool().m_longAxisVal.getValue(), 12000, 200);
    EXPECT_NEAR(tool().m_shortAxisVal.getValue(), 12000, 200);
    ASSERT_TRUE(tool().CalcAreaCircValues());
    CValue area = tool().m_areaVal;
    area.convert(CValue::UNIT_UM2);
    // Dividing by the area of one pixel, 100 times 100 µm², gives the area in pixels. It should be
    // about 11310, and one percent is allowed.
    EXPECT_NEAR(area.getValue() / (100.0 * 100.0), std::numbers::pi * 3600, std::numbers::pi * 36);

    // Semi-axes of 80 and 40 pixels make axes of 160 and 80 pixels.
    tool().SetBoundaryPoints(ellipse(200, 200, 80, 40, 30, 512));
    ASSERT_TRUE(tool().CalcAxesValue2());
    const std::vector<UPoint> longAxis = tool().GetLongAxisPoints();
    // Rounding each end to whole pixels may lengthen a chord by up to half a diagonal at either end.
    EXPECT_NEAR(pixels(longAxis), 160, std::sqrt(2.0));
    double degrees = std::atan2(longAxis[1].y - longAxis[0].y, longAxis[1].x - longAxis[0].x) * 180 / std::numbers::pi;
    // An axis has no direction, and its ends may come in either order. Adding 360 and taking the
    // rest by 180 maps both -150 and 30 degrees to 30.
    degrees = std::fmod(degrees + 360, 180);
    EXPECT_NEAR(degrees, 30, 1);
    EXPECT_NEAR(pixels(tool().GetShortAxisPoints()), 80, 2);

    // Both other methods must come within two pixels of the long axis that CalcAxesValue2 found.
    for (bool (ScriptedTrace::*cheaper)() : {&ScriptedTrace::CalcAxesValue3, &ScriptedTrace::CalcAxesValue}) {
        // Set back before each method, so that no tuning enters the comparison.
        tool().m_distanceTuneIndex = 0;
        ASSERT_TRUE((tool().*cheaper)());
        EXPECT_NEAR(pixels(tool().GetLongAxisPoints()), pixels(longAxis), 2);
    }

    // Pixels that are twice as wide as high show whether x and y are scaled separately. Scaling
    // the pixel length by one factor would fail for the turned axis.
    rig.pixels(100, 50);
    ASSERT_TRUE(tool().CalcAxesValue2());
    const auto scaled = [](const std::vector<UPoint>& axis) {
        return std::hypot((axis[1].x - axis[0].x) * 100.0, (axis[1].y - axis[0].y) * 50.0);
    };
    EXPECT_NEAR(tool().m_longAxisVal.getValue(), scaled(tool().GetLongAxisPoints()), 1e-6);
    EXPECT_NEAR(tool().m_shortAxisVal.getValue(), scaled(tool().GetShortAxisPoints()), 1e-6);
}

TEST_F(AutoTraceToolTest, DummyBoundaryIsACircleAroundTheSeed)
{
    tool().SetSeedPos(UPoint(100, 100), 0, 0);
    tool().CreateDummyBoundary(0, 0);
    const std::vector<UPoint>& points = tool().GetBoundaryPoints();
    // The circle has 512 points at a radius of about 50 pixels; the tolerance of 1.5 takes up the
    // rounding to whole pixels.
    ASSERT_EQ(points.size(), 512u);
    EXPECT_EQ(points[0], UPoint(149, 100));
    for (const UPoint& point : points)
        EXPECT_NEAR(std::hypot(point.x - 100, point.y - 100), 50, 1.5);
}

TEST_F(AutoTraceToolTest, EditingReshapesTheSectionNearThePointer)
{
    // Point 0 is (250, 200), so the pointer at (262, 200) pulls the contour outwards by 12 pixels
    // there. Points 16 to 47 form the half facing away from it. They are searched for as a run,
    // because the edited contour need not start at the same point.
    const std::vector<UPoint> circle = ellipse(200, 200, 50, 50, 0, 64);
    tool().SetBoundaryPoints(circle);
    tool().EditTrace(UPoint(262, 200));
    const std::vector<UPoint> moved = tool().GetBoundaryPoints();
    ASSERT_EQ(moved.size(), circle.size());
    EXPECT_NE(moved, circle);
    // The far side of the contour stays as it was.
    EXPECT_NE(std::search(moved.begin(), moved.end(), circle.begin() + 16, circle.begin() + 48), moved.end());
    // The untouched contour is kept as the base for the next move of the pointer.
    EXPECT_EQ(tool().m_editPts, circle);

    // Every move starts again from the copy taken when editing began.
    tool().EditTrace(UPoint(255, 205));
    const std::vector<UPoint> second = tool().GetBoundaryPoints();
    // A new tool goes to (255, 205) directly. Equal results show that the earlier move to (262,
    // 200) has left no trace in the first tool.
    rebuild();
    tool().SetBoundaryPoints(circle);
    tool().EnableEditing(true, UPoint(262, 200));
    tool().EditTrace(UPoint(255, 205));
    EXPECT_EQ(tool().GetBoundaryPoints(), second);

    // Ending the edit drops the copy, so the next edit starts from the boundary held at that time.
    tool().EnableEditing(false, UPoint(0, 0));
    EXPECT_TRUE(tool().m_editPts.empty());
    tool().SetBoundaryPoints(circle);
    // Editing without a prior EnableEditing takes the copy itself. The pointer is now near point
    // 32 at (150, 200), so point 0 on the opposite side keeps both its place and its index.
    tool().EditTrace(UPoint(138, 200));
    EXPECT_EQ(tool().m_editPts, circle);
    EXPECT_EQ(tool().GetBoundaryPoints()[0], circle[0]);
}

TEST_F(AutoTraceToolTest, EditingRemovesAShortSectionAndKeepsOneTheSplineCannotDraw)
{
    // The points lie 10 pixels apart along the line, except for the extra one at (51, 0) close to
    // (50, 0).
    const std::vector<UPoint> line{UPoint(0, 0),  UPoint(10, 0), UPoint(20, 0), UPoint(30, 0),
                                   UPoint(40, 0), UPoint(50, 0), UPoint(51, 0), UPoint(60, 0),
                                   UPoint(70, 0), UPoint(80, 0), UPoint(80, 40), UPoint(0, 40)};
    tool().SetBoundaryPoints(line);
    tool().EditTrace(UPoint(50, -1));
    // Points 4, 5 and 6, that is (40, 0), (50, 0) and (51, 0), go without replacement, which
    // leaves nine of the twelve.
    std::vector<UPoint> expected(line.begin(), line.begin() + 4);
    expected.insert(expected.end(), line.begin() + 7, line.end());
    EXPECT_EQ(tool().GetBoundaryPoints(), expected);

    // The pointer right on the section's end gives coinciding spline points.
    const std::vector<UPoint> circle = ellipse(200, 200, 20, 20, 0, 16);
    tool().EnableEditing(false, UPoint(0, 0));
    tool().SetBoundaryPoints(circle);
    tool().EnableEditing(true, circle[0]);
    tool().EditTrace(circle[11]);
    // When the spline cannot be drawn the section must stay, as dropping it would tear a gap into
    // the contour.
    EXPECT_EQ(tool().GetBoundaryPoints(), circle);

    // Three points are too few to reshape: the boundary stays, and no edit copy is taken.
    tool().SetBoundaryPoints({UPoint(0, 0), UPoint(9, 0), UPoint(0, 9)});
    tool().EnableEditing(false, UPoint(0, 0));
    tool().EditTrace(UPoint(4, 4));
    EXPECT_EQ(tool().GetBoundaryPoints().size(), 3u);
    EXPECT_TRUE(tool().m_editPts.empty());
}

} // namespace
