#include "LumboFixture.h"

#include "lumbo/CDisplayB.h"
#include "lumbo/CDisplayBX.h"
#include "lumbo/CDisplayM.h"
#include "lumbo/CDisplaySpectrum.h"
#include "lumbo/Displays.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/kvzPath.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using lumbo::CDisplay;
using lumbo::Displays;

// One description: its kind's name and whether it exists, given as a
// value or bound to the mode variable "second b".
std::string entry(const std::string& id, const std::string& type, const std::string& exists)
{
    const std::string variable = exists == "bound"
                                     ? R"(<variable id="Exists" type="boolean.alias" value="second b" source="imaging"/>)"
                                     : R"(<variable id="Exists" type="boolean" value=")" + exists + R"("/>)";
    return "<display id=\"" + id + "\" name=\"" + id + "\" type=\"" + type + "\"><variables>" + variable +
           "</variables></display>\n";
}

class DisplayCollectionTest : public lumbo_test::LumboTest {
protected:
    void SetUp() override
    {
        modes = &installModes(R"(<variable id="second b" type="boolean"/>)");
        kvzPath::setPath(kvzPath::Settings, settings.path().wstring());
    }
    void TearDown() override
    {
        kvzPath::setPath(kvzPath::Settings, L"");
        LumboTest::TearDown();
    }
    void write(const std::string& entries) { settings.write("displays.xml", "<displays>\n" + entries + "</displays>"); }

    ScratchFolder settings;
    lumbo_test::ModeVariables* modes = nullptr;
    KvzProbe probe;
};

TEST_F(DisplayCollectionTest, KindsInFileOrderSkippingThoseWithoutAClass)
{
    write(entry("b1", "B", "true") + entry("pano", "Panoramic", "true") + entry("m", "M", "true") +
          entry("odd", "No Such Kind", "true") + entry("bx", "Compound", "true") + entry("pw", "Spectrum", "true") +
          entry("gone", "B", "false") + entry("3d", "Live 3D", "true") + entry("b2", "B", "bound"));
    Displays displays;
    ASSERT_TRUE(displays.Load());
    EXPECT_EQ(displays.DescriptionCount(), 9u);

    modes->set("second b", true);
    ASSERT_TRUE(displays.Create(0, &probe));
    const std::vector<std::string> ids{"b1", "m", "bx", "pw", "3d", "b2"};
    ASSERT_EQ(displays.Count(), static_cast<int>(ids.size()));
    for (int i = 0; i < displays.Count(); ++i)
        EXPECT_EQ(displays.At(i)->GetInfo().m_id, ids[static_cast<std::size_t>(i)]) << i;
    EXPECT_NE(dynamic_cast<lumbo::CDisplayB*>(displays.At(0)), nullptr);
    EXPECT_NE(dynamic_cast<lumbo::CDisplayM*>(displays.At(1)), nullptr);
    EXPECT_NE(dynamic_cast<lumbo::CDisplayBX*>(displays.At(2)), nullptr);
    EXPECT_NE(dynamic_cast<lumbo::CDisplaySpectrum*>(displays.At(3)), nullptr);
    EXPECT_NE(dynamic_cast<lumbo::CDisplayB*>(displays.At(4)), nullptr);
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 1), displays.At(5));
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 2), nullptr);
    EXPECT_EQ(displays.At(-1), nullptr);
    EXPECT_EQ(displays.At(displays.Count()), nullptr);

    // The binding decides afresh at each Create.
    modes->set("second b", false);
    ASSERT_TRUE(displays.Create(0, &probe));
    EXPECT_EQ(displays.Count(), 5);
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 1), nullptr);
}

TEST_F(DisplayCollectionTest, TwoBDisplaysTakeIndexesZeroAndOne)
{
    write(entry("first", "B", "true") + entry("second", "B", "true"));
    Displays displays;
    displays.Load();
    ASSERT_TRUE(displays.Create(0, &probe));
    ASSERT_EQ(displays.Count(), 2);
    EXPECT_EQ(displays.At(0)->GetInfo().m_id, "first");
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 1), displays.At(1));
}

TEST_F(DisplayCollectionTest, NoneExistingOrNoFileCreatesNothing)
{
    write(entry("b", "B", "false") + entry("m", "M", "bound"));
    Displays none;
    none.Load();
    EXPECT_EQ(none.DescriptionCount(), 2u);
    EXPECT_FALSE(none.Create(0, &probe));
    EXPECT_EQ(none.Count(), 0);

    std::filesystem::remove(settings.path() / "displays.xml");
    Displays missing;
    EXPECT_TRUE(missing.Load());
    EXPECT_EQ(missing.DescriptionCount(), 0u);
    EXPECT_FALSE(missing.Create(0, &probe));
}

TEST_F(DisplayCollectionTest, UpdateAllWaitsForAProcessingPass)
{
    write(entry("b", "B", "true"));
    Displays displays;
    displays.Load();
    ASSERT_TRUE(displays.Create(0, &probe));

    std::atomic<bool> processing{true}, updated{false};
    std::atomic<bool> locked{false};
    std::thread processor([&] {
        displays.Lock(true);
        locked = true;
        while (processing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        displays.Unlock();
    });
    while (!locked)
        std::this_thread::yield();
    EXPECT_FALSE(displays.Lock(false)) << "the pass holds the lock";
    std::thread updater([&] {
        displays.UpdateAll();
        updated = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(updated);
    processing = false;
    processor.join();
    updater.join();
    EXPECT_TRUE(updated);
}

} // namespace
