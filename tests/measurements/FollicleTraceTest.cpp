// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "MeasurementScratch.h"
#include "Measurements/CAutoTraceComputeEngineFollicle.h"
#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CFollicle.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementFactory.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace {

constexpr int kWidth = 640;
constexpr int kFollicleHeight = 480;
constexpr double kRadius = 80;

// The follicle tool with its axis values in view.
class ObservedFollicle : public CFollicle {
public:
    double longAxis() const { return m_longAxisVal.getValue(); }
    double shortAxis() const { return m_shortAxisVal.getValue(); }
};

// Exponential speckle of mean 140 with a dark region (20 ± 5) where inside
// says so, 640 x 480.
template <typename Inside>
std::vector<unsigned char> speckleFrame(Inside inside)
{
    std::vector<unsigned char> image(std::size_t(kWidth) * kFollicleHeight);
    std::mt19937 random(17);
    std::exponential_distribution<double> speckle(1.0 / 140);
    std::uniform_int_distribution<int> dark(15, 25);
    for (int y = 0; y < kFollicleHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image[std::size_t(y) * kWidth + x] = static_cast<unsigned char>(
                inside(x, y) ? dark(random) : std::min(255.0, speckle(random)));
    return image;
}

struct Spread {
    double mean = 0;
    double worst = 0;  // the largest distance from the circle
};

Spread around(const std::vector<UPoint>& boundary, double cx, double cy)
{
    Spread s;
    for (const UPoint& p : boundary) {
        const double r = std::hypot(p.x - cx, p.y - cy);
        s.mean += r;
        s.worst = std::max(s.worst, std::abs(r - kRadius));
    }
    s.mean /= double(boundary.size());
    return s;
}

// A package of three follicles, the real tool, the real engine behind the
// action control, 100 µm pixels.
class FollicleTraceTest : public ::testing::Test {
protected:
    FollicleTraceTest()
    {
        qtTestApp();
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new ObservedFollicle; });
        std::filesystem::create_directories(scratch.folder.path() / "lut");
        kvzPath::setPath(kvzPath::AutoFollicleLUT, (scratch.folder.path() / "lut").wstring());
        scratch.settings("measurements.xml", R"(<measurements><application id="2"><package name="Ovary">
          <measurement id="F1" name="Follicle 1" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          <measurement id="F2" name="Follicle 2" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
          </package></application></measurements>)");
        collection.m_packages.Load();
        collection.m_packages.SetApp(2);
        collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID());
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, kWidth, kFollicleHeight), nullptr, 0);
        variables.SetValue(mvMicronsX, 100);
        variables.SetValue(mvMicronsY, 100);
        CAutoTrace::DestroyEngine();
        EXPECT_EQ(control.createEngine(), 0);
        const std::vector<unsigned char> mask(std::size_t(kWidth) * kFollicleHeight, 255);
        CAutoTraceComputeEngine::SetImageMask(mask.data(), kWidth, kFollicleHeight);
    }
    ~FollicleTraceTest() override
    {
        // Cleared while still tracing, the controller would make the next
        // follicle from inside the collection's clearing.
        control.exitAutoTrace();
        collection.Clear();
        CPackage::DeleteAll();
        CAutoTrace::DestroyEngine();
        CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0);
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });
    }

    // The first follicle traced from seed on the frame, as a click in the
    // image does after auto-trace mode was entered.
    ObservedFollicle* trace(const std::vector<unsigned char>& frame, const UPoint& seed)
    {
        CAutoTrace::ResetInputImg(frame.data(), Gdiplus::Rect{0, 0, kWidth, kFollicleHeight});
        control.enterAutoTrace(true);
        auto* follicle = dynamic_cast<ObservedFollicle*>(collection.GetActiveMmt());
        if (!follicle)
            return nullptr;
        follicle->SetZoneHandle(zone.GetSafeHwnd());
        follicle->SetVariables(variables);
        control.calcMeasurementTool(seed, 20, 20);
        return follicle;
    }

    MeasurementScratch scratch;
    CMeasurementCollection collection;
    CAutoTraceMeasurementActionControl control{&collection, nullptr};
    CWnd zone;
    MeasurementVar variables;
};

class FollicleDiscTraceTest : public FollicleTraceTest, public ::testing::WithParamInterface<int> {};

TEST_P(FollicleDiscTraceTest, DarkDiscIsTracedAroundItsCentre)
{
    const std::vector<unsigned char> frame =
        speckleFrame([](int x, int y) { return std::hypot(x - 320, y - 240) <= kRadius; });
    const UPoint seed(320 + GetParam(), 240);
    ObservedFollicle* follicle = trace(frame, seed);
    ASSERT_NE(follicle, nullptr);
    ASSERT_TRUE(follicle->isValid());
    const std::vector<UPoint>& boundary = follicle->GetBoundaryPoints();
    EXPECT_GE(boundary.size(), 64u);
    const Spread s = around(boundary, 320, 240);
    std::printf("disc seed %d: %zu points, mean %.1f px, worst %.1f px off the circle, DST %.0f and %.0f um\n",
                seed.x, boundary.size(), s.mean, s.worst, follicle->longAxis(), follicle->shortAxis());
    // Every pixel joins the fuzzy map, and its thresholds lie on the knee of
    // the speckle's peak: the trace encloses the disc but runs wide of it,
    // into the darker speckle around it (the README's list of what the
    // system does not do).
    EXPECT_GE(s.mean, 0.95 * kRadius);
    EXPECT_LE(s.mean, 1.4 * kRadius);
    for (const UPoint& p : boundary)
        EXPECT_GE(std::hypot(p.x - 320, p.y - 240), 0.85 * kRadius) << p.x << " " << p.y;
    for (const double axis : {follicle->longAxis(), follicle->shortAxis()})
        EXPECT_GE(axis, 0.95 * 16000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FollicleDiscTraceTest, ::testing::Values(0, 20));

TEST_F(FollicleTraceTest, TurnedEllipseGivesBothAxes)
{
    const double turn = 30 * std::numbers::pi / 180;
    const std::vector<unsigned char> frame = speckleFrame([turn](int x, int y) {
        const double dx = x - 320, dy = y - 240;
        const double u = dx * std::cos(turn) + dy * std::sin(turn), v = -dx * std::sin(turn) + dy * std::cos(turn);
        return u * u / (100.0 * 100.0) + v * v / (60.0 * 60.0) <= 1;
    });
    ObservedFollicle* follicle = trace(frame, UPoint(320, 240));
    ASSERT_NE(follicle, nullptr);
    ASSERT_TRUE(follicle->isValid());
    std::printf("ellipse: DST %.0f and %.0f um\n", follicle->longAxis(), follicle->shortAxis());
    EXPECT_GE(follicle->longAxis(), 0.95 * 20000);
    EXPECT_GE(follicle->shortAxis(), 0.95 * 12000);
    EXPECT_GT(follicle->longAxis(), follicle->shortAxis());
}

TEST_F(FollicleTraceTest, ClearingWhileTracingDeletesEveryToolOnce)
{
    const std::vector<unsigned char> frame =
        speckleFrame([](int x, int y) { return std::hypot(x - 320, y - 240) <= kRadius; });
    ASSERT_NE(trace(frame, UPoint(320, 240)), nullptr);
    // Still tracing: each tool's end reaches the control, which finalizes
    // the active tool in answer.
    collection.Clear();
    for (unsigned int i = 0; i < static_cast<unsigned int>(collection.GetMmtCount()); ++i)
        EXPECT_FALSE(collection.GetMmt(i)->IsDestroyed());
}

TEST_F(FollicleTraceTest, FineTuningRedrawsFromTheSameMapAndTheGenericPathTracesToo)
{
    const std::vector<unsigned char> frame =
        speckleFrame([](int x, int y) { return std::hypot(x - 320, y - 240) <= kRadius; });
    ObservedFollicle* follicle = trace(frame, UPoint(320, 240));
    ASSERT_NE(follicle, nullptr);
    ASSERT_TRUE(follicle->isValid());
    const std::vector<UPoint> first = follicle->GetBoundaryPoints();
    const int count = follicle->GetFineTuneMax();
    ASSERT_GT(count, 1);
    int changed = 0;
    const auto lines = LogLineCapture::during([&] {
        for (int level = 1; level < count; ++level) {
            control.UpdateActiveAutoTrace(static_cast<eMmtType>(44), CAutoTraceMeasurementActionControl::eFineTune,
                                          level);
            changed += follicle->GetBoundaryPoints() != first ? 1 : 0;
        }
    });
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(linesWith(lines, L"ConstructFuzzyConnectednessMap").empty());

    // The generic path on the same frame, after the fuzzy one.
    CAutoTraceComputeEngine* engine = CAutoTrace::GetEngine();
    ASSERT_NE(engine, nullptr);
    engine->ResetSeed(UPoint(320, 240), 0, 0);
    std::vector<UPoint> boundary;
    engine->CalcOutputBoundary(boundary);
    ASSERT_GT(boundary.size(), 3u);
    const Spread s = around(boundary, 320, 240);
    std::printf("generic path: %zu points, mean %.1f px\n", boundary.size(), s.mean);
    // Its region grows one ring per pass for at most 29 passes of the half
    // image, so its rays end about 65 px out: short of this disc's edge.
    EXPECT_GE(s.mean, 0.6 * kRadius);
    EXPECT_LE(s.mean, 1.1 * kRadius);
}

} // namespace
