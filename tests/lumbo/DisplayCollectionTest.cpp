/*
 * Writes small displays.xml files into a scratch settings folder, lets Displays load them and
 * create the displays of a mode, and checks which come out, in what order and at which index. Load
 * takes in the descriptions; Create decides on each call which of them become displays. Further
 * tests cover the lock and the hold that order layout against processing and setters. The export
 * tests place a created set in LumboState and call the C functions by display index.
 */
#include "LumboFixture.h"

#include "lumbo/CDisplayB.h"
#include "lumbo/CDisplayBX.h"
#include "lumbo/CDisplayM.h"
#include "lumbo/CDisplaySpectrum.h"
#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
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
    // The alias takes its value from the mode variable when the displays are created, so a test
    // can switch the display on or off after Load.
    const std::string bound = R"(<variable id="Exists" type="boolean.alias" value="second b" source="imaging"/>)";
    const std::string variable =
        exists == "bound" ? bound : R"(<variable id="Exists" type="boolean" value=")" + exists + R"("/>)";
    return "<display id=\"" + id + "\" name=\"" + id + "\" type=\"" + type + "\"><variables>" + variable +
           "</variables></display>\n";
}

// Gives each test its own settings folder and a mode with the one variable "second b", which stays
// false until a test sets it.
class DisplayCollectionTest : public lumbo_test::LumboTest {
protected:
    void SetUp() override
    {
        modes = &installModes(R"(<variable id="second b" type="boolean"/>)");
        kvzPath::setPath(kvzPath::Settings, settings.path().wstring());
    }
    void TearDown() override
    {
        // The path is shared by the whole process; left set, it would still name this test's
        // scratch folder in the next test.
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
    // Of the nine, "pano" and "odd" have no class and "gone" does not exist. That leaves six, with
    // "b2" depending on the mode variable.
    write(entry("b1", "B", "true") + entry("pano", "Panoramic", "true") + entry("m", "M", "true") +
          entry("odd", "No Such Kind", "true") + entry("bx", "Compound", "true") + entry("pw", "Spectrum", "true") +
          entry("gone", "B", "false") + entry("3d", "Live 3D", "true") + entry("b2", "B", "bound"));
    Displays displays;
    ASSERT_TRUE(displays.Load());
    // Descriptions are counted as loaded, whether or not Create will make a display of them.
    EXPECT_EQ(displays.DescriptionCount(), 9u);

    // Set after Load but before Create, which is when the binding is read.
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
    // Live 3D is shown by a CDisplayB, but it does not count as kind B below: OfKind finds "b1" as
    // number 0 and "b2", at index 5, as number 1.
    EXPECT_NE(dynamic_cast<lumbo::CDisplayB*>(displays.At(4)), nullptr);
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 1), displays.At(5));
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 2), nullptr);
    // Indexes just outside either end give null, so a caller may probe without knowing the count.
    EXPECT_EQ(displays.At(-1), nullptr);
    EXPECT_EQ(displays.At(displays.Count()), nullptr);

    // The binding decides afresh at each Create.
    modes->set("second b", false);
    // Create replaces the earlier set rather than adding to it: five displays remain, not eleven.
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
    // Nothing in the two descriptions but their order tells which B is which.
    ASSERT_EQ(displays.Count(), 2);
    EXPECT_EQ(displays.At(0)->GetInfo().m_id, "first");
    EXPECT_EQ(displays.OfKind(DISPLAY_B, 1), displays.At(1));
}

TEST_F(DisplayCollectionTest, NoneExistingOrNoFileCreatesNothing)
{
    // The bound entry does not exist either, as "second b" is left false here.
    write(entry("b", "B", "false") + entry("m", "M", "bound"));
    Displays none;
    none.Load();
    EXPECT_EQ(none.DescriptionCount(), 2u);
    // Create fails when it makes no display at all, even though descriptions were loaded.
    EXPECT_FALSE(none.Create(0, &probe));
    EXPECT_EQ(none.Count(), 0);

    std::filesystem::remove(settings.path() / "displays.xml");
    Displays missing;
    // A missing file is not an error to Load: it yields no descriptions, and the failure shows at
    // Create.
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
    // Plays the part of a processing pass: it takes the lock and keeps it until told to finish.
    std::thread processor([&] {
        displays.Lock(true);
        locked = true;
        while (processing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        displays.Unlock();
    });
    // Without this wait the updater could take the lock first and finish, and the check that it is
    // held up would fail.
    while (!locked)
        std::this_thread::yield();
    // Lock(true) waits for the lock, Lock(false) only tries. The try fails here, so there is
    // nothing to unlock.
    EXPECT_FALSE(displays.Lock(false)) << "the pass holds the lock";
    std::thread updater([&] {
        displays.UpdateAll();
        updated = true;
    });
    // Time enough for an UpdateAll that ignored the lock to finish. On a slow machine the check
    // may miss that, but it cannot fail wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(updated);
    // Must come before the joins: the processor loops until this is cleared, and the updater waits
    // for the processor's unlock.
    processing = false;
    processor.join();
    updater.join();
    EXPECT_TRUE(updated);
}

// The re-sequencing thread lays the displays out with the SDK let go, and a
// setter may accept a change meanwhile: the layout, of the settings read
// before that change, does not let its hold go.
TEST_F(DisplayCollectionTest, AHoldMadeWhileALayoutIsUnderWayOutlastsIt)
{
    write(entry("b", "B", "true"));
    Displays displays;
    displays.Load();
    ASSERT_TRUE(displays.Create(0, &probe));

    // Held back before the settings are read, so this layout already includes the change and may
    // release the hold.
    displays.HoldBack();
    displays.ReadSettingsAndLock();
    displays.LayOutAndUnlock();
    EXPECT_FALSE(displays.HeldBack()) << "laid out for the change held back for";

    // The two calls are a pair: the first returns with the lock held, the second gives it up. A
    // hold made between them belongs to a change the read could not have seen.
    displays.ReadSettingsAndLock();
    displays.HoldBack();
    displays.LayOutAndUnlock();
    EXPECT_TRUE(displays.HeldBack()) << "laid out for the settings before the change";
    // Reads the settings again before laying out, so the later change is covered and the hold
    // ends.
    displays.UpdateAll();
    EXPECT_FALSE(displays.HeldBack());
}

} // namespace

#include "lumbo/lumbo.h"

// Declared with C linkage so that the name matches a function compiled as C; C++ name mangling
// would leave it unresolved.
extern "C" int lumboHeaderCompilesAsC(void);

namespace {

// The compound display shows the B frames in its modes: a B display made
// beside it would never be given one. Other modes make both.
TEST_F(DisplayCollectionTest, CompoundModesMakeNoBDisplay)
{
    write(entry("bx", "Compound", "true") + entry("b", "B", "true") + entry("m", "M", "true"));
    Displays displays;
    displays.Load();
    for (const int mode : {LUMBO_MODE_COMPOUND, LUMBO_MODE_DUAL_COMPOUND}) {
        ASSERT_TRUE(displays.Create(mode, &probe));
        // Only the B entry is left out, so M moves up from index 2 to 1.
        ASSERT_EQ(displays.Count(), 2) << mode;
        EXPECT_EQ(displays.At(0)->GetInfo().m_id, "bx") << mode;
        EXPECT_EQ(displays.At(1)->GetInfo().m_id, "m") << mode;
    }
    // The same loaded descriptions give all three displays here: leaving B out is decided for each
    // Create and does not alter what was loaded.
    ASSERT_TRUE(displays.Create(LUMBO_MODE_M, &probe));
    EXPECT_EQ(displays.Count(), 3);
}

// B, M, compound and spectrum displays at indexes 0 to 3, installed in the
// SDK's state as start-up does.
class ImageExportTest : public DisplayCollectionTest {
protected:
    void SetUp() override
    {
        DisplayCollectionTest::SetUp();
        write(entry("b", "B", "true") + entry("m", "M", "true") + entry("bx", "Compound", "true") +
              entry("pw", "Spectrum", "true"));
        // Built locally and handed to the shared state last, so a failed assertion above leaves
        // that state as it was.
        auto displays = std::make_unique<Displays>();
        displays->Load();
        ASSERT_TRUE(displays->Create(0, &probe));
        ASSERT_EQ(displays->Count(), 4);
        for (int i = 0; i < 4; ++i)
            displays->At(i)->SetDimensions(64, 48);
        lumbo::LumboState::Get().displays = std::move(displays);
    }
    static CDisplay* at(int index) { return lumbo::LumboState::Get().displays->At(index); }
};

TEST_F(ImageExportTest, KindsDecideWhichExportsAnswer)
{
    // The names follow the order of the entries written in SetUp, which is also the order of the
    // display indexes.
    enum { B, M, BX, PW };
    // One word for each pixel of the 64 x 48 displays, filled with a pattern so that a write by a
    // refused export shows.
    std::vector<std::uint32_t> image(64 * 48, 0xABABABAB);
    void* buffer = image.data();
    auto* b32 = reinterpret_cast<std::uint32_t**>(&buffer);
    auto* b8 = reinterpret_cast<unsigned char**>(&buffer);

    // No display has processed a frame: its image would be its empty buffer.
    EXPECT_EQ(lumboGetBwImage(B, &buffer, 0), 0);
    EXPECT_EQ(image.front(), 0xABABABABu);
    // Grey without XRGB: B and compound, neither before its first frame;
    // before scan conversion B only.
    for (int index : {M, BX, PW}) {
        // Filled anew for each kind, so a failure at one index does not carry over to the next.
        image.assign(image.size(), 0xABABABAB);
        EXPECT_EQ(lumboGetBwImage(index, &buffer, 0), 0) << index;
        EXPECT_EQ(image.front(), 0xABABABABu) << "buffer left alone " << index;
        EXPECT_EQ(lumboGetBwImagePrescan(index, b8), 0) << index;
        // Values no display would report: if they are still there after the call, the outputs were
        // not touched.
        int w = -5, h = -5;
        EXPECT_EQ(lumboGetPrescanBDimensions(index, &w, &h), 0) << index;
        EXPECT_EQ(w, -5);
    }
    // XRGB: every kind, none before its first frame.
    for (int index : {B, M, BX, PW})
        EXPECT_EQ(lumboGetBwImage(index, &buffer, 1), 0) << index;
    // Colour: B only.
    for (int index : {M, BX, PW}) {
        EXPECT_EQ(lumboGetColorImage(index, b32), 0) << index;
        EXPECT_EQ(lumboGetColorData(index, b8, 1, 0, 1), 0) << index;
        EXPECT_EQ(lumboImportColorMap(index, image.data()), 0) << index;
    }
    EXPECT_EQ(lumboGetColorData(B, b8, 1, 0, 1), 0) << "no frame yet";
    // Starts as null with a last argument of 0, so a pointer lent by the display would show in it.
    unsigned char* own = nullptr;
    // Without colour in the mode there is no colour buffer to lend.
    EXPECT_EQ(lumboGetColorData(B, &own, 1, 0, 0), 0);
    EXPECT_EQ(own, nullptr);
    // 256 levels, as the export documents.
    const std::vector<std::uint32_t> map(256, 0x00FF0000);
    // Importing a map succeeds although no frame has been processed, unlike the image getters
    // above.
    EXPECT_EQ(lumboImportColorMap(B, map.data()), 1);

    // The current line: M and spectrum only.
    EXPECT_EQ(lumboGetLinePosition(B), -1);
    EXPECT_EQ(lumboGetLinePosition(BX), -1);
    // Compared with the display's own answer rather than a fixed number, so the test does not
    // depend on where the line starts.
    EXPECT_EQ(lumboGetLinePosition(M), static_cast<lumbo::CDisplayM*>(at(M))->GetCurrentLine());
    EXPECT_EQ(lumboGetLinePosition(PW), static_cast<lumbo::CDisplaySpectrum*>(at(PW))->GetCurrentLine());

    // M and spectrum keep the base geometry: 1 with the outputs unchanged.
    for (int index : {M, PW}) {
        // The result 1 does not mean that a position was converted: for these kinds the caller's
        // values come back as they went in.
        int x = -7, y = -7;
        EXPECT_EQ(lumboGetPixelCoordinates(index, 10, 10, &x, &y, 0, 0), 1) << index;
        EXPECT_EQ(lumboGetUltrasoundCoordinates(index, 10, 10, &x, &y, 0, 0), 1) << index;
        EXPECT_EQ(x, -7);
        EXPECT_EQ(y, -7);
    }
    int width = 0, height = 0;
    EXPECT_EQ(lumboGetDisplayDimensions(M, &width, &height), 1);
    EXPECT_EQ(std::pair(width, height), std::pair(64, 48));

    // Rectangles reach the caller only when the display gives one.
    for (int index : {B, M, BX, PW}) {
        URect local;
        // The display is asked first with the same arguments, and its answer sets what the export
        // must do, whichever kinds give a rectangle.
        const bool ok = at(index)->GetHorizontalArcRect(&local, false, true, 1000);
        LumboRect rect{-1, -1, -1, -1};
        EXPECT_EQ(lumboGetHorizontalArcRect(index, &rect, 0, 1, 1000), ok ? 1 : 0) << index;
        if (ok)
            EXPECT_EQ(rect.bottom, local.bottom) << index;
        else
            EXPECT_EQ(rect.left, -1) << index;
    }
}

TEST_F(ImageExportTest, IndexesOutsideTheSetFailEverywhere)
{
    // A single word stands behind the image buffers. That is enough because a refused index must
    // return before anything is written.
    std::uint32_t word = 0;
    std::uint32_t* p32 = &word;
    void* pv = &word;
    unsigned char* p8 = nullptr;
    int a = 0, b = 0, xs[4] = {}, ys[4] = {};
    LumboRect rect{};
    // The set has indexes 0 to 3, so these are the nearest ones outside it on either side.
    for (int index : {-1, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lumboGetBwImage(index, &pv, 1), 0);
        EXPECT_EQ(lumboGetBwImage(index, &pv, 0), 0);
        EXPECT_EQ(lumboGetBwImagePrescan(index, &p8), 0);
        EXPECT_EQ(lumboGetPrescanBDimensions(index, &a, &b), 0);
        EXPECT_EQ(lumboGetColorImage(index, &p32), 0);
        EXPECT_EQ(lumboGetColorImageOnly(index, &p32), 0);
        EXPECT_EQ(lumboGetColorData(index, &p8, 1, 0, 1), 0);
        EXPECT_EQ(lumboGetColorVV(index, &p8), 0);
        EXPECT_EQ(lumboGetColorBox(index, xs, ys), 0);
        EXPECT_EQ(lumboGetNewColorBox(index, 1, 1, &rect, 0), 0);
        EXPECT_EQ(lumboImportColorMap(index, &word), 0);
        EXPECT_EQ(lumboGetDisplayDimensions(index, &a, &b), 0);
        EXPECT_EQ(lumboSetDisplayDimensions(index, 10, 10), 0);
        EXPECT_EQ(lumboGetMicronsPerPixel(index, &a, &b), 0);
        EXPECT_EQ(lumboGetPixelCoordinates(index, 0, 0, &a, &b, 0, 0), 0);
        EXPECT_EQ(lumboGetUltrasoundCoordinates(index, 0, 0, &a, &b, 0, 0), 0);
        EXPECT_EQ(lumboGetROI(index, xs, ys), 0);
        EXPECT_EQ(lumboGetHorizontalArcRect(index, &rect, 0, 0, 0), 0);
        // Fails with -1 where the others give 0, since 0 could be a real line; the dropped frame
        // count below does the same.
        EXPECT_EQ(lumboGetLinePosition(index), -1);
        EXPECT_EQ(lumboGetDisplayFrameCount(index), 0);
        EXPECT_EQ(lumboGetDisplayDroppedFrames(index), -1);
        EXPECT_EQ(lumboProcessCineImage(index, 0), 0);
    }
    // With no collection at all, index 0, valid until now, must fail in the same way.
    lumbo::LumboState::Get().displays.reset();
    EXPECT_EQ(lumboGetLinePosition(0), -1);
    EXPECT_EQ(lumboGetDisplayDimensions(0, &a, &b), 0);
}

TEST(LumboHeader, CompilesAndLinksFromC)
{
    EXPECT_EQ(lumboHeaderCompilesAsC(), 1);
}

} // namespace
