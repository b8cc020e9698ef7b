/*
 * Exercises the follicle tool together with the real engine, which is shared through static
 * functions of CAutoTrace. The fixture registers the tool class, builds the rig, replaces the
 * engine and loads the image; a trace then switches to automatic mode, places the seed and
 * calculates. The tests follow what the tool does with that result: fine tuning from the stored
 * map, moving, conversion to calipers, and saving to an action list with a picture.
 */
#include "ToolRig.h"

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngineFollicle.h"
#include "Measurements/CFollicle.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// The follicle tool over the real engine on a 64 x 48 dark disc (20, radius
// 12 at (32, 24)) on a bright ground (200).
class FollicleToolTest : public ::testing::Test {
protected:
    FollicleToolTest()
    {
        // Registered before the rig is built, since the rig is to deliver a CFollicle for type 44.
        CMeasurementFactory::RegisterClass("CFollicle", [](bool) -> CMeasurement* { return new CFollicle; });
        rig.emplace(44);
        // This has to follow the rig, because the scratch folder belongs to it.
        for (const auto& [id, name] : {std::pair{kvzPath::AutoFollicleLUT, "lut"}, {kvzPath::Dump, "dump"}}) {
            std::filesystem::create_directories(rig->scratch.folder.path() / name);
            kvzPath::setPath(id, (rig->scratch.folder.path() / name).wstring());
        }
        CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0);
        // An engine left by an earlier test is dropped first, so that each test starts with a new
        // one of the follicle kind.
        CAutoTrace::DestroyEngine();
        CAutoTrace::CreateEngine(CAutoTraceComputeEngine::eFollicleEngine);
        image.assign(64 * 48, 200);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::hypot(x - 32, y - 24) <= 12)
                    image[std::size_t(y) * 64 + x] = 20;
        CAutoTrace::ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 64, 48});
    }
    ~FollicleToolTest() override
    {
        // The tool goes while the engine still exists. Left to the member's own destruction, it
        // would go only after this body, with the engine already gone.
        rig.reset();
        CAutoTrace::DestroyEngine();
    }

    CFollicle& tool() { return rig->as<CFollicle>(); }
    void trace(const UPoint& seed)
    {
        tool().SetAutoMode(true);
        tool().SetSeedPos(seed, 20, 20);
        tool().CalcValue();
    }
    // What the tool writes into an action list: the snapshot's name, the
    // node's attribute count and its children.
    std::pair<std::wstring, int> record()
    {
        // A new document for each call, so that attributes and children from an earlier record are
        // not counted again.
        document.newDocument(L"measurementtest", false);
        // The using declaration makes the member nameable from here. The pointer still has the
        // type of a CMeasurement member, so it can be applied to the tool, and a virtual function
        // called through it reaches the override.
        struct Slot : CMeasurement {
            using CMeasurement::FillActionList;
        };
        (tool().*(&Slot::FillActionList))(document.getRootElement());
        // A missing attribute reads as an empty name, so a tool that writes nothing gives an empty
        // name and 0 children.
        return {document.getRootElement().getAttribute(L"follicleData", L""), document.getRootElement().getChildCount()};
    }

    // Optional, so that the constructor can register the class before the rig exists.
    std::optional<ToolRig> rig;
    std::vector<unsigned char> image;
    kvzXMLFile document;
};

// An index past the end is held at the last threshold and a negative one at 0. The log shows that
// each change only thresholds the stored map again and does not rebuild it.
TEST_F(FollicleToolTest, TracesAFollicleAndFineTunesFromTheStoredMap)
{
    EXPECT_EQ(tool().GetFineTuneMax(), 0);
    trace(UPoint(32, 24));
    ASSERT_TRUE(tool().isValid());
    EXPECT_EQ(tool().autoSelectMethod(), 0u);
    const int count = tool().GetFineTuneMax();
    ASSERT_GT(count, 0);
    EXPECT_EQ(tool().GetFcMap().map.size(), 12 * 16);
    const auto lines = LogLineCapture::during([&] {
        tool().SetFineTuneIndex(count + 2);
        EXPECT_EQ(tool().GetFineTuneIndex(), count - 1);
        tool().SetFineTuneIndex(-1);
        EXPECT_EQ(tool().GetFineTuneIndex(), 0);
    });
    EXPECT_TRUE(linesWith(lines, L"ConstructFuzzyConnectednessMap").empty());
    EXPECT_FALSE(linesWith(lines, L"thresholding with").empty());
    EXPECT_TRUE(tool().isValid());
}

TEST_F(FollicleToolTest, ThreeThresholdsBoundTheFineTuneIndex)
{
    // Written before the trace, because the three thresholds checked below come from the dummy
    // trace itself.
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"UseDummyTrace", 1);
    trace(UPoint(32, 24));
    ASSERT_EQ(tool().GetFineTuneMax(), 3);
    tool().SetFineTuneIndex(5);
    EXPECT_EQ(tool().GetFineTuneIndex(), 2);
    tool().SetFineTuneIndex(-1);
    EXPECT_EQ(tool().GetFineTuneIndex(), 0);
    EXPECT_EQ(tool().GetBoundaryPoints().size(), 180u);
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"UseDummyTrace", 0);
}

// Holding the index at count - 1 would give -1 for an empty threshold list, so this case is
// refused with one log line and the index stays 0.
TEST_F(FollicleToolTest, FineTuningBeforeAnyAnalysisChangesNothing)
{
    tool().SetAutoMode(true);
    const auto lines = LogLineCapture::during([&] { tool().SetFineTuneIndex(4); });
    EXPECT_EQ(linesWith(lines, L"cannot fineTune m_thresVector.size() = 0").size(), 1u);
    EXPECT_EQ(tool().GetFineTuneIndex(), 0);
    EXPECT_TRUE(tool().GetBoundaryPoints().empty());
}

// The same call has two outcomes: without a boundary a move ends automatic mode, and with a traced
// one it keeps it.
TEST_F(FollicleToolTest, MovingBeforeABoundaryMakesItManual)
{
    tool().SetAutoMode(true);
    tool().Move(UPoint(10, 10));
    EXPECT_FALSE(tool().IsAutoMode());
    // By hand it is valid once both calipers stand.
    EXPECT_FALSE(tool().isValid());
    EXPECT_FALSE(tool().IsComplete());

    trace(UPoint(32, 24));
    ASSERT_TRUE(tool().isValid());
    tool().Move(UPoint(12, 12));
    EXPECT_TRUE(tool().IsAutoMode());
}

TEST_F(FollicleToolTest, ConvertedTraceLeavesFourCalipersOnItsAxes)
{
    trace(UPoint(32, 24));
    ASSERT_EQ(tool().GetLongAxisPoints().size(), 2u);
    ASSERT_EQ(tool().GetShortAxisPoints().size(), 2u);
    // Copied by value before the conversion, which discards the trace. The order matters: calipers
    // 0 and 1 take the long axis, 2 and 3 the short one.
    const std::vector<UPoint> expected{tool().GetLongAxisPoints()[0], tool().GetLongAxisPoints()[1],
                                       tool().GetShortAxisPoints()[0], tool().GetShortAxisPoints()[1]};
    tool().Convert2Manual();
    ASSERT_EQ(tool().GetCaliperCount(), 4u);
    for (unsigned n = 0; n < 4; ++n)
        EXPECT_EQ(tool().GetCaliperPt(n), expected[n]) << n;
    EXPECT_TRUE(tool().GetBoundaryPoints().empty());
    EXPECT_FALSE(tool().IsAutoMode());
    std::vector<CToolItem> items;
    tool().GetItems(items);
    EXPECT_EQ(items.size(), 2u);

    // By hand already: nothing changes.
    tool().Convert2Manual();
    EXPECT_EQ(tool().GetCaliperCount(), 4u);
}

// Numbers 00 and 01 are taken, so the snapshot becomes 02. The files in the way hold just an "x",
// so the name alone counts, not a readable picture.
TEST_F(FollicleToolTest, ActionListSnapshotTakesTheNextFreeNumber)
{
    // Not complete yet: nothing at all is written.
    EXPECT_EQ(record(), (std::pair<std::wstring, int>{L"", 0}));

    const std::filesystem::path tests = rig->scratch.folder.path() / "dump" / "tests";
    std::filesystem::create_directories(tests);
    for (const char* taken : {"Follicle Data 00.png", "Follicle Data 01.png"})
        rig->scratch.folder.write("dump/tests/" + std::string(taken), "x");
    trace(UPoint(32, 24));
    // Set to a value other than the default, to tell it apart from the fine-tune index, which
    // stays 0 in the record.
    tool().SetDistanceTuneIndex(3);
    const auto [name, children] = record();
    EXPECT_EQ(name, L"Follicle Data 02.png");
    EXPECT_GT(children, 0);
    EXPECT_EQ(document.getRootElement().getAttribute(L"fineTuneIndex", L""), L"0");
    EXPECT_EQ(document.getRootElement().getAttribute(L"distanceTuneIndex", L""), L"3");

    // The snapshot keeps the full 64 x 48 size, with each grey copied to red, green and blue and
    // full opacity. The samples are the dark centre (20) and two ground pixels (200), one of them
    // the bottom right corner.
    QImage picture(QString::fromStdString((tests / "Follicle Data 02.png").string()));
    ASSERT_EQ(picture.width(), 64);
    ASSERT_EQ(picture.height(), 48);
    for (const auto& [x, y] : {std::pair{32, 24}, {2, 3}, {63, 47}}) {
        const QRgb pixel = picture.pixel(x, y);
        const int grey = image[std::size_t(y) * 64 + x];
        EXPECT_EQ(qRed(pixel), grey);
        EXPECT_EQ(qGreen(pixel), grey);
        EXPECT_EQ(qBlue(pixel), grey);
        EXPECT_EQ(qAlpha(pixel), 255);
    }
}

} // namespace
