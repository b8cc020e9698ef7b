#include "StrategyTestSupport.h"

#include "Strategy/SizeImageStrategy.h"

#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

using namespace strategy_test;

namespace {

KvzProbe LinearProbe()
{
    KvzProbe probe;
    probe.m_type = 2;
    probe.m_numberOfElements = 128;
    probe.m_pitch = 300;
    probe.m_radius = 0;
    probe.m_transmitOffset = 0.0;
    probe.m_maxSteerAngle = 10000;
    return probe;
}

// The live panel of a linear probe; the extension angle steps by 10000
// between 0 and 20000.
class ImageSizing : public ::testing::Test {
protected:
    void SetUp() override { VariableReader::m_probe = &m_probe; }
    void TearDown() override { VariableReader::m_probe = nullptr; }

    // Binds every input but those left out.
    std::set<std::string> Run(int sector, int extension, bool hdZoom = false, int index = 0,
                              const std::set<std::string>& unbound = {})
    {
        folders.LoadVariables({{"rect", "rectangle", "[R] 0, 480, 0, 640"},
                               {"live", "integer", "0"},
                               {"index", "integer", std::to_string(index)},
                               {"zoom", "integer", "120"},
                               {"offset", "point", "[P] 5, -3"},
                               {"fs", "integer", "40000000"},
                               {"ext", "integer", std::to_string(extension), "<range start=\"0\" stop=\"20000\" step=\"10000\"/>"},
                               {"hd", "boolean", hdZoom ? "true" : "false"},
                               {"depth", "integer", "40000"},
                               {"sector", "integer", std::to_string(sector)},
                               {"window", "rectangle", "[R] 0, 1040, 0, 127"},
                               {"microns", "point", "[P] 0, 0"},
                               {"origin", "point", "[P] 0, 0"},
                               {"c", "integer", "1540"}});
        std::vector<std::pair<std::string, std::string>> aliases;
        const std::pair<const char*, const char*> all[] = {
            {"Rectangle", "r:rect"}, {"Live", "live"},     {"Index", "index"},
            {"User Zoom", "zoom"},   {"User Zoom Offset", "p:offset"},
            {"B Sampling freq", "fs"}, {"Probe extension angle", "ext"}, {"HD Zoom On", "b:hd"},
            {"Depth", "depth"},      {"Sector", "sector"}, {"BWImage Rect", "r:window"},
            {"Microns", "p:microns"}, {"Origin", "p:origin"}, {"SoundVelocity", "c"},
        };
        for (const auto& [name, shared] : all)
            if (!unbound.count(name))
                aliases.emplace_back(name, shared);
        folders.WriteTable(Table({Entry("Size Image", "size", aliases)}));
        BoundStrategy<SizeImageStrategy> bound(folders, 4);
        return bound.Run();
    }

    StrategyFolders folders;
    KvzProbe m_probe = LinearProbe();
};

TEST_F(ImageSizing, AnotherPanelThanTheLiveOneChangesNothing)
{
    EXPECT_TRUE(Run(101, 10000, false, 1).empty());
    EXPECT_EQ(folders.Int("ext"), 10000);
}

TEST_F(ImageSizing, StepsTheExtensionAndSizesWithTheResult)
{
    struct Case {
        int sector;
        int extension;
        int stepped;
    };
    for (const Case c : {Case{100, 10000, 0}, Case{101, 10000, 20000}, Case{100, 0, 0}, Case{101, 20000, 20000}}) {
        SCOPED_TRACE(testing::Message() << c.sector << " " << c.extension);
        const std::set<std::string> changed = Run(c.sector, c.extension);
        EXPECT_EQ(folders.Int("ext"), c.stepped);
        EXPECT_EQ(changed.count("ext"), c.stepped != c.extension ? 1u : 0u);

        URect window(L"[R] 0, 1040, 0, 127");
        UPoint microns;
        UPoint origin;
        ASSERT_TRUE(sysutil::SizeImage(folders.Get<URect>("rect"), 40000, c.sector, &m_probe, 40000000, 0, c.stepped,
                                       100, 120, UPoint(5, -3), window, microns, origin, false, 1540, false));
        EXPECT_EQ(folders.Get<UPoint>("microns"), microns);
        EXPECT_EQ(folders.Get<UPoint>("origin"), origin);
        EXPECT_EQ(folders.Get<URect>("window"), window);
        EXPECT_TRUE(changed.count("microns") && changed.count("window"));
    }
}

TEST_F(ImageSizing, HighDefinitionZoomKeepsTheImageWindow)
{
    Run(100, 0, true);
    UPoint microns;
    UPoint origin;
    const URect window(L"[R] 0, 1040, 0, 127");
    ASSERT_TRUE(sysutil::SizeImageZoom(folders.Get<URect>("rect"), &m_probe, 40000000, 0, 0, 120, UPoint(5, -3),
                                       window, microns, origin, 100, 1540));
    EXPECT_EQ(folders.Get<UPoint>("microns"), microns);
    EXPECT_EQ(folders.Get<UPoint>("origin"), origin);
    EXPECT_EQ(folders.Get<URect>("window"), window);
}

TEST_F(ImageSizing, WithoutProbeOrDepthOnlyTheExtensionSteps)
{
    VariableReader::m_probe = nullptr;
    EXPECT_EQ(Run(101, 10000), std::set<std::string>{"ext"});
    VariableReader::m_probe = &m_probe;
    EXPECT_TRUE(Run(100, 0, false, 0, {"Depth"}).empty());
}

} // namespace
