/*
 * These tests drive the exported calls into refusing their arguments and check the result, the
 * reason written on the error stream and, in most of them, what was left unchanged. The fixture
 * sets up B mode and counts display 0's pictures through a callback; said() runs one call with
 * both output streams captured. Tables of Refusal entries feed that helper, so a new refusal is
 * one more entry. The last test turns to calls that succeed and fills image buffers of exact size.
 * Tests that need a processed frame must wait for pictures first, because starting to image does
 * not mean that one is ready.
 */
#include "TestProbes.h"
#include "WaitFor.h"

#include "lumbo/ErrorStream.h"
#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using lumbo_test::BModeOnTestProbes;

// The user pointer must be the fixture's atomic counter; nothing here checks the cast.
void countRefusalsImage(void* user, int, int)
{
    ++*static_cast<std::atomic<int>*>(user);
}

// What a call said on the error stream and on the standard output.
struct Said {
    // Kept beside the texts because some calls succeed and still write a warning, so neither tells
    // the other.
    int result;
    std::string errors;
    std::string output;
};

// GoogleTest redirects the streams for the whole process, so lines that other threads write during
// the call land in the texts too. Calls of this helper must not nest: GoogleTest allows one
// capture per stream at a time.
Said said(const std::function<int()>& call)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int result = call();
    const std::string output = testing::internal::GetCapturedStdout();
    return {result, testing::internal::GetCapturedStderr(), output};
}

// B set up, its pictures counted.
class ExportRefusalsTest : public BModeOnTestProbes {
protected:
    void SetUp() override
    {
        BModeOnTestProbes::SetUp();
        // The callback keeps the address of a fixture member, so it must not run once the fixture
        // object is gone.
        lumboSetDisplayCallback(0, countRefusalsImage, &images);
    }
    // A failed ASSERT in this helper leaves only the helper: the failure is recorded, but the
    // calling test goes on.
    void imageUntilAPicture()
    {
        ASSERT_EQ(lumboRunImage(), 1);
        // The target is worked out once, before the wait begins: with 0 pictures counted it is 2,
        // with 5 it is 7.
        ASSERT_TRUE(waitFor(images, images + 2));
    }

    // Atomic because the test reads it while the callback may be counting up.
    std::atomic<int> images{0};
};

// The reason is a piece of the expected message, not the whole of it. The calls may capture a
// test's locals by reference, so a table must not outlive the test body that builds it.
struct Refusal {
    const char* what;
    std::function<int()> call;
    const char* reason;
};

TEST_F(ExportRefusalsTest, EveryRefusalGivesZeroAndSaysWhyOnTheErrorStreamOnly)
{
    imageUntilAPicture();
    int a = 0;
    int b = 0;
    int four[4] = {};
    // One buffer serves both typed pointers below. At four bytes a pixel it has room for any of
    // the image getters tried here, so a call that wrongly succeeded would fail its check without
    // writing out of bounds.
    std::vector<std::uint32_t> picture(std::size_t(kWidth) * kHeight);
    uint32_t* colour = picture.data();
    auto* bytes = reinterpret_cast<unsigned char*>(picture.data());
    // Used in two ways: as a real path beside a NULL result pointer, and as a preset that does not
    // fit the selected probe 1.
    const std::string otherProbesPreset = defaults.settings() + "presets/imaging/master-probe-2.xml";
    const char* const noPlace = "a NULL among";
    // Calls that do not report failure as 0 are mapped to it: lumboGetParam's -1 and
    // lumboGetFrameAddress's null pointer both become 0. Power is tried with 99, 16 and then -3.
    // Clamping the first two would leave 15, the value checked afterwards, but clamping -3 would
    // leave 0, so keeping -3 last lets that check catch it.
    const std::vector<Refusal> refusals = {
        {"display size", [&] { return lumboGetDisplayDimensions(0, nullptr, &b); }, noPlace},
        {"microns", [&] { return lumboGetMicronsPerPixel(0, &a, nullptr); }, noPlace},
        {"pixel", [&] { return lumboGetPixelCoordinates(0, 10, 10, nullptr, &b, 0, 0); }, noPlace},
        {"echo", [&] { return lumboGetUltrasoundCoordinates(0, 10, 10, &a, nullptr, 0, 0); }, noPlace},
        {"region", [&] { return lumboGetROI(0, nullptr, four); }, noPlace},
        {"prescan size", [&] { return lumboGetPrescanBDimensions(0, nullptr, nullptr); }, noPlace},
        {"arc", [&] { return lumboGetHorizontalArcRect(0, nullptr, 0, 1, 0); }, noPlace},
        {"colour map", [&] { return lumboImportColorMap(0, nullptr); }, noPlace},
        {"integer", [&] { return lumboGetParamI("b-depth", nullptr); }, noPlace},
        {"range", [&] { return lumboGetParamMinMax("b-depth", nullptr, &b); }, noPlace},
        {"type", [&] { return lumboGetParamType("b-depth", nullptr); }, noPlace},
        {"text", [&] { return lumboGetParamS("b-depth", nullptr, 8); }, noPlace},
        {"rectangle", [&] { return lumboGetParamR("b-image rect", nullptr); }, noPlace},
        {"curve", [&] { return lumboGetParamC("B Analog TGC", nullptr); }, noPlace},
        {"array count", [&] { return lumboGetParamA("B Focus Boundaries", four, nullptr); }, noPlace},
        {"list", [&] { return lumboGetListParam(nullptr, 8, 0); }, noPlace},
        {"probe info", [&] { return lumboGetProbeInfo(nullptr); }, noPlace},
        {"probe name", [&] { return lumboGetProbeName(nullptr, 8, 1); }, noPlace},
        {"preset probes", [&] { return lumboGetPresetProbeID(otherProbesPreset.c_str(), &a, nullptr, &b); }, noPlace},
        {"power", [&] { return lumboReadPowerValues(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, noPlace},
        {"no power levels", [] { return lumboSetPowerTestParams(10, 4, nullptr); }, "4 levels were to be read from NULL"},
        {"no parameter name", [] { return lumboGetParam(nullptr) == -1 ? 0 : 1; },
         "lumboGetParam: no parameter name was given"},
        {"no preset to tell", [] { return lumboIsMasterPreset(nullptr); }, "lumboIsMasterPreset: no preset file was given"},
        {"power 99", [] { return lumboSetParamI("Power", 99); },
         "\"Power\" cannot be 99: its allowed values lie from 0 to 15"},
        {"power 16", [] { return lumboSetParamI("Power", 16); }, "\"Power\" cannot be 16"},
        {"power -3", [] { return lumboSetParamI("Power", -3); }, "\"Power\" cannot be -3"},
        {"gain offset", [] { return lumboSetParamI("Gain V Offset", -1000); }, "\"Gain V Offset\" cannot be -1000"},
        {"unknown name", [] { return lumboSetParamI("no such parameter", 1); },
         "no parameter is named \"no such parameter\""},
        {"wrong type", [] { return lumboSetParamC("b-depth", 10, 10, 10, 10); },
         "\"b-depth\" is a parameter of type 0 (lumboGetParamType), not 5"},
        {"curve points", [] { return lumboSetParamC("B Analog TGC", -100, 50, 5000, 50); },
         "each point is 0 to 100 percent"},
        {"rectangle wider than the probe", [] { return lumboSetParamR("b-image rect", 0, 0, 5000, 800); },
         "the probe's elements are 0 to 127"},
        {"empty rectangle", [] { return lumboSetParamR("b-image rect", 10, 0, 5, 800); }, "not left of the left"},
        {"no rectangle", [] {
             // A real rectangle to write to, so that the unknown name is the one thing to refuse.
             LumboRect rect{};
             return lumboGetParamR("no such rectangle", &rect);
         },
         "no rectangle parameter is named \"no such rectangle\""},
        {"list index", [] {
             // Buffer and size are valid, which leaves the index as the reason for the refusal.
             char name[16] = {};
             return lumboGetListParam(name, sizeof name, 100000);
         },
         "not 100000"},
        {"cycle", [] { return lumboCycleParam("no such parameter", 1, 0); }, "no parameter that steps"},
        {"no sequence", [] { return lumboInitMode(LUMBO_MODE_COLOR_M); },
         "lumboInitMode: the sequencer could not lay out imaging mode 15 with these settings"},
        {"probe 99", [] { return lumboSelectProbe(99); }, "describes no probe 99"},
        {"connector 5", [] { return lumboActivateProbeConnector(5); },
         "there is no connector 5 (connectors are 0 to 2)"},
        {"preset not found", [] { return lumboLoadPreset("no-such"); }, "no preset file \"no-such\""},
        {"another probe's preset", [&] { return lumboLoadPreset(otherProbesPreset.c_str()); },
         "is no preset for the selected probe 1"},
        {"escaping name", [] { return lumboSavePreset("../escape", 0); }, "\"../escape\" is no plain preset name"},
        {"cine frame", [] { return lumboProcessCineImage(0, 1000000); }, "empty, no frame 1000000"},
        {"cine address", [] { return lumboGetFrameAddress(0, 1000000) ? 1 : 0; }, "not 1000000"},
        {"cine block", [] { return lumboGetFrameAddress(99, 0) ? 1 : 0; }, "no cine block 99"},
        {"no display", [&] { return lumboGetDisplayDimensions(7, &a, &b); }, "display 7 does not exist"},
        {"colour in B", [&] { return lumboGetColorImage(0, &colour); }, "this mode gives it nothing of the kind"},
        {"colour only in B", [&] { return lumboGetColorImageOnly(0, &colour); }, "lumboGetColorImageOnly: display 0"},
        {"colour data in B", [&] { return lumboGetColorData(0, &bytes, 1, 0, 1); }, "lumboGetColorData: display 0"},
        {"colour VV in B", [&] { return lumboGetColorVV(0, &bytes); }, "lumboGetColorVV: display 0"},
        {"colour box in B", [&] { return lumboGetColorBox(0, four, four); }, "lumboGetColorBox: display 0"},
    };
    for (const Refusal& refusal : refusals) {
        const Said call = said(refusal.call);
        EXPECT_EQ(call.result, 0) << refusal.what;
        // The label tells which entry failed, and the captured text shows what was said instead.
        EXPECT_NE(call.errors.find(refusal.reason), std::string::npos) << refusal.what << ": " << call.errors;
        EXPECT_EQ(call.output, "") << refusal.what;
    }
    // Refused values left the parameters as they were.
    EXPECT_EQ(lumboGetParam("Power"), 15);
    EXPECT_EQ(lumboGetParam("Gain V Offset"), 0);
    EXPECT_EQ(lumboGetCurrentProbeID(), 1);
    // The table includes a mode that could not be laid out, and a probe and a connector that do
    // not exist; none of them may stop the imaging already under way.
    EXPECT_EQ(lumboIsImaging(), 1);
}

TEST_F(ExportRefusalsTest, ValuesInTheirRangesAreTaken)
{
    // Both start outside the expected 0 to 15, so a call that returned 1 without writing them
    // would be noticed.
    int least = -1;
    int most = -1;
    ASSERT_EQ(lumboGetParamMinMax("Power", &least, &most), 1);
    EXPECT_EQ(least, 0);
    EXPECT_EQ(most, 15);
    // Both ends belong to the range: 15 is taken here, while 16 is refused in the test above.
    for (int power : {0, 15})
        EXPECT_EQ(lumboSetParamI("Power", power), 1) << power;
    EXPECT_EQ(lumboSetParamI("Gain V Offset", 3), 1);
    // The curve's points likewise take 0 and 100 percent themselves.
    EXPECT_EQ(lumboSetParamC("B Analog TGC", 0, 100, 100, 0), 1);
    // Every name the list gives has a type.
    for (int i = 0; i < lumboGetNumParams(); ++i) {
        char name[128] = {};
        // Stops at the first index without a name, since the type check below would then ask about
        // an empty one.
        ASSERT_EQ(lumboGetListParam(name, sizeof name, i), 1) << i;
        int type = -1;
        EXPECT_EQ(lumboGetParamType(name, &type), 1) << name;
        EXPECT_GE(type, LUMBO_PARAM_INTEGER) << name;
    }
}

// Start-up is called a second time while imaging runs. Each entry has one bad argument: -5 bytes
// of cine memory with 64 channels, or 0x100000 bytes with 0 channels, so the message must name
// that one.
TEST_F(ExportRefusalsTest, StartUpArgumentsOutOfRangeAreRefusedAndChangeNothing)
{
    imageUntilAPicture();
    // These strings must live until the loop has run, because the calls hand out pointers into
    // them.
    const std::string firmware = defaults.firmware();
    const std::string settings = defaults.settings();
    const std::vector<Refusal> refusals = {
        {"cine", [&] { return lumboInit(-5, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 64); },
         "a cine memory of -5 bytes"},
        {"channels", [&] { return lumboInit(0x100000, firmware.c_str(), settings.c_str(), "", "", 3, 3, 0, 0, 0); },
         "0 receive channels"},
    };
    for (const Refusal& refusal : refusals) {
        const Said call = said(refusal.call);
        EXPECT_EQ(call.result, 0) << refusal.what;
        EXPECT_NE(call.errors.find(refusal.reason), std::string::npos) << refusal.what << ": " << call.errors;
    }
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(lumboGetCurrentProbeID(), 1);
    // A fixed copy of the count: two pictures beyond it prove that frames still arrive, which the
    // imaging flag alone would not.
    const int seen = images;
    EXPECT_TRUE(waitFor(images, seen + 2));
}

// Selecting a probe that is not on the active connector succeeds with a warning, and so does
// choosing the mode; the refusal comes only when imaging is to start.
TEST_F(ExportRefusalsTest, AProbeOffTheActiveConnectorIsSaidAndDoesNotImage)
{
    ASSERT_EQ(lumboActivateProbeConnector(2), 1);
    Said call = said([] { return lumboSelectProbe(2); });
    EXPECT_EQ(call.result, 1);
    EXPECT_NE(call.errors.find("the selected probe 2 is not on the active connector 2, which is empty"),
              std::string::npos)
        << call.errors;
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    call = said(lumboRunImage);
    EXPECT_EQ(call.result, 0);
    EXPECT_NE(call.errors.find("lumboRunImage: the hardware did not start: the selected probe 2"), std::string::npos)
        << call.errors;
}

// A warning and not a refusal: the run returns 1 although M mode's second display has no size yet.
TEST_F(ExportRefusalsTest, AnUnsizedDisplayIsSaidWhenImagingStarts)
{
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_M), 1);
    const Said call = said(lumboRunImage);
    EXPECT_EQ(call.result, 1);
    EXPECT_NE(call.errors.find("display 1 (M) is 0 x 0"), std::string::npos) << call.errors;
}

TEST_F(ExportRefusalsTest, ARepeatedRefusalIsSaidOnceWithItsCount)
{
    // The count is grouped in thousands by commas, from four digits on.
    EXPECT_EQ(lumbo::ErrorStream::RepeatLine(20724), "lumbo: ... 20,724 more like it");
    EXPECT_EQ(lumbo::ErrorStream::RepeatLine(1000), "lumbo: ... 1,000 more like it");
    EXPECT_EQ(lumbo::ErrorStream::RepeatLine(7), "lumbo: ... 7 more like it");
    // Imaging is never started in this test, so display 0 has no processed frame and each poll
    // below is refused for the same reason.
    std::vector<unsigned char> grey(std::size_t(kWidth) * kHeight);
    void* buffer = grey.data();
    const Said polled = said([&] {
        int refused = 0;
        for (int i = 0; i < 50; ++i)
            refused += lumboGetBwImage(0, &buffer, 0) == 0;
        // Another refusal ends the run of repeats.
        lumboSelectProbe(98);
        return refused;
    });
    EXPECT_EQ(polled.result, 50);
    const std::string line = "lumboGetBwImage: display 0 has processed no frame yet";
    const auto first = polled.errors.find(line);
    // Must stop here when nothing was found: npos + 1 wraps to 0, and the next search would begin
    // at the start again.
    ASSERT_NE(first, std::string::npos) << polled.errors;
    EXPECT_EQ(polled.errors.find(line, first + 1), std::string::npos) << polled.errors;
    // Of 50 equal refusals the first is written in full and the other 49 are counted. The count
    // must come directly before the next, different refusal, so the order of the messages is kept.
    EXPECT_NE(polled.errors.find("lumbo: ... 49 more like it\nlumbo: lumboSelectProbe: "), std::string::npos)
        << polled.errors;
}

TEST_F(ExportRefusalsTest, AFailedSaveIsSaidOnTheErrorStreamAndNothingOnTheOutput)
{
    const std::filesystem::path presets = defaults.folder.path() / "presets" / "imaging";
    // The folder has to go first, as a file cannot be created under the name of an existing
    // directory.
    std::filesystem::remove_all(presets);
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // save is tried.
    std::ofstream(presets) << "a file where the folder was";
    const Said call = said([] { return lumboSavePreset("mine", 0); });
    EXPECT_EQ(call.result, 0);
    EXPECT_NE(call.errors.find("lumboSavePreset: the user presets folder"), std::string::npos) << call.errors;
    EXPECT_EQ(call.output, "");
}

// Each getter writes into a buffer of exactly the size the header gives it:
// the address checker reports a byte past its end.
TEST_F(ExportRefusalsTest, ImageGettersWriteExactlyTheSizesTheHeaderGives)
{
    // Without a processed frame the getters would refuse, and no buffer would be written at all.
    imageUntilAPicture();
    int width = 0;
    int height = 0;
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    ASSERT_EQ(width, kWidth);
    const std::size_t pixels = std::size_t(width) * height;
    // With a last argument of 0 the grey picture takes one byte a pixel; with 1, below, it takes
    // four.
    std::vector<unsigned char> grey(pixels);
    void* buffer = grey.data();
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    std::vector<std::uint32_t> xrgb(pixels);
    buffer = xrgb.data();
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 1), 1);
    int lines = 0;
    int samples = 0;
    ASSERT_EQ(lumboGetPrescanBDimensions(0, &lines, &samples), 1);
    // An empty prescan would make the buffer check below meaningless.
    ASSERT_GT(lines * samples, 0);
    std::vector<unsigned char> prescan(std::size_t(lines) * samples);
    unsigned char* prescanBuffer = prescan.data();
    EXPECT_EQ(lumboGetBwImagePrescan(0, &prescanBuffer), 1);

    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COLOR), 1);
    // Changing the mode while imaging needs no new lumboRunImage: pictures must come again by
    // themselves, and waiting for three more gives colour frames time to be processed.
    ASSERT_TRUE(waitFor(images, images + 3));
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    // The sizes are read again after the mode change, and the buffers below rely on the pixel
    // count still being the same.
    ASSERT_EQ(std::size_t(width) * height, pixels);
    std::vector<std::uint32_t> colour(pixels);
    std::uint32_t* colourBuffer = colour.data();
    EXPECT_EQ(lumboGetColorImage(0, &colourBuffer), 1);
    std::vector<std::uint32_t> colourOnly(pixels);
    colourBuffer = colourOnly.data();
    EXPECT_EQ(lumboGetColorImageOnly(0, &colourBuffer), 1);
    std::vector<unsigned char> levels(pixels);
    unsigned char* levelsBuffer = levels.data();
    EXPECT_EQ(lumboGetColorData(0, &levelsBuffer, 1, 0, 1), 1);
    // Two bytes a pixel here, against one for the levels above.
    std::vector<unsigned char> both(pixels * 2);
    unsigned char* bothBuffer = both.data();
    EXPECT_EQ(lumboGetColorVV(0, &bothBuffer), 1);
    // With a last argument of 0 the getter sets the caller's pointer instead of filling a buffer,
    // so it may start as null. The test does not free what it gets.
    unsigned char* lent = nullptr;
    EXPECT_EQ(lumboGetColorData(0, &lent, 1, 0, 0), 1);
    EXPECT_NE(lent, nullptr);
}

} // namespace
