/*
 * Tests a B display from its geometry to its pixels: size and zoom, when colour is on, which
 * colour map is shown, and the way of a cine block through ProcessNext to the raw data, the grey
 * picture and the callback. The imaging mode and the colour map collections are shared by the
 * whole process, so a test that depends on them sets them before it builds its display. Changed
 * variables reach a display with UpdateParams, and the zoom tests follow it with Recalculate to
 * work out the geometry anew. A synthetic point target puts an echo at a known line and sample,
 * which the coordinate conversions must find again.
 */
#include "LumboFixture.h"
#include "PointTarget.h"

#include "imgchain/mapCollections.h"
#include "imgchain/prmsRFIQ.h"
#include "lumbo/CDisplayB.h"
#include "sysutil/SyntheticProbe.h"
#include "sysutil/kvzMutexHandleLock.h"
#include "sysutil/sysutil.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

using namespace lumbo_test;
using lumbo::CDisplayB;

namespace {

// A B display of its own variables on a probe, mode variables installed.
class BDisplayTest : public LumboTest {
protected:
    // Fixes the depth and the user zoom, so that each test starts from the same geometry. A test
    // that needs another depth or zoom sets it again before using its display.
    void SetUp() override
    {
        modes = &installModes();
        modes->set("b-depth", 40);
        modes->set("zoom user", 100);
    }

    // Refers to the variables that installModes hands out by reference. The fixture does not own
    // them, and the pointer is null until SetUp has run.
    ModeVariables* modes = nullptr;
};

} // namespace

TEST_F(BDisplayTest, ZoomScalesMicronsAndOrigin)
{
    Variables vars({{"Zoom", "integer"}, {"Microns", "point"}, {"Origin", "point"}});
    // These two values are not used while the zoom gives a geometry of its own. They come back in
    // the last step, at a zoom of 0.
    vars.set("Microns", UPoint(77, 77));
    vars.set("Origin", UPoint(5, 6));
    const KvzProbe probe = probeOf(0, 128, 400, 40000);
    CDisplayB display;
    display.Initialize(DisplayInfo(), &probe, &vars.assigned);

    vars.setInt("Zoom", 100);
    ASSERT_TRUE(display.SetDimensions(320, 240));
    const prmsScanConvert plain = bRecord(display);
    // With a scale or an origin of zero, the halving and doubling below would hold whatever the
    // zoom did.
    ASSERT_GT(plain.m_microns.y, 0);
    ASSERT_NE(plain.m_origin.y, 0);
    // The origin lies in the middle of the width, 320 / 2 = 160.
    EXPECT_EQ(plain.m_origin.x, 160);

    vars.setInt("Zoom", 200);
    display.UpdateParams();
    display.Recalculate();
    const prmsScanConvert zoomed = bRecord(display);
    // Twice the zoom halves the microns that a pixel covers, in whole numbers, and so moves the
    // origin twice as many rows from the top.
    EXPECT_EQ(zoomed.m_microns.x, plain.m_microns.x / 2);
    EXPECT_EQ(zoomed.m_microns.y, plain.m_microns.y / 2);
    EXPECT_EQ(zoomed.m_origin.y, plain.m_origin.y * 2);

    // "zoom user" multiplies in the same way.
    vars.setInt("Zoom", 100);
    // The two zooms are percentages that multiply: 100 with 200 is the same factor of 2 as 200
    // with 100 above, so the scale must come out equal.
    modes->set("zoom user", 200);
    display.UpdateParams();
    display.Recalculate();
    EXPECT_EQ(bRecord(display).m_microns, zoomed.m_microns);

    // A zoom that rounds to nothing keeps the geometry the variables give.
    vars.setInt("Zoom", 0);
    display.UpdateParams();
    display.Recalculate();
    EXPECT_EQ(bRecord(display).m_microns, UPoint(77, 77));
    EXPECT_EQ(bRecord(display).m_origin, UPoint(5, 6));
}

TEST_F(BDisplayTest, SizeOfZeroIsRefusedAndChangesNothing)
{
    CDisplayB display;
    ASSERT_TRUE(display.SetDimensions(320, 240));
    EXPECT_FALSE(display.SetDimensions(0, 480));
    EXPECT_FALSE(display.SetDimensions(480, 0));
    int width = 0, height = 0;
    // The return value is the number of pixels, 320 * 240 = 76800. The size accepted first has to
    // survive both refused calls.
    EXPECT_EQ(display.GetDimensions(&width, &height), 320 * 240);
    EXPECT_EQ(width, 320);
}

TEST_F(BDisplayTest, ColourFollowsTheModeThenColorMode)
{
    // Without a Color Mode variable the imaging mode alone decides: 2, 4 and 9 have colour, 0 and
    // 1 do not.
    for (const auto& [mode, on] : {std::pair{0, false}, std::pair{2, true}, std::pair{4, true},
                                   std::pair{9, true}, std::pair{1, false}}) {
        lumbo::LumboState::Get().imagingMode = mode;
        CDisplayB display;
        display.Initialize(DisplayInfo(), nullptr, nullptr);
        EXPECT_EQ(display.IsColorOn(), on) << mode;
    }

    // Once bound, the variable decides: 1 gives velocity colour, and -1 turns colour off although
    // imaging mode 2 would have it on.
    lumbo::LumboState::Get().imagingMode = 2;
    Variables vars({{"Color Mode", "integer"}});
    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    vars.setInt("Color Mode", 1);
    display.UpdateParams();
    EXPECT_TRUE(display.IsColorOn());
    EXPECT_EQ(display.GetColorProcessor().GetDopplerMode(), DOPPLER_VELOCITY);
    vars.setInt("Color Mode", -1);
    display.UpdateParams();
    EXPECT_FALSE(display.IsColorOn());
}

TEST_F(BDisplayTest, WithoutColourModeTheColourQueriesFailAndColourIsNotFed)
{
    lumbo::LumboState::Get().imagingMode = 0;
    const KvzProbe probe = probeOf(2, 128, 300, 0);
    CDisplayB display;
    display.Initialize(DisplayInfo(), &probe, nullptr);
    ASSERT_TRUE(display.SetDimensions(64, 64));
    EXPECT_FALSE(display.IsColorOn());

    int x[4], y[4];
    URect box;
    EXPECT_FALSE(display.GetColorBox(x, y));
    EXPECT_FALSE(display.GetNewColorBox(32, 32, &box, false));

    // The new geometry reached the colour record but was never worked in.
    EXPECT_TRUE(display.GetColorProcessor().NeedScanConversionCalc());
    // The counterpart, with the same probe and size but colour on: here SetDimensions has to do
    // the colour calculation at once. That shows the first display's calculation is pending
    // because its colour is off.
    Variables vars({{"Color Mode", "integer"}});
    vars.setInt("Color Mode", 1);
    CDisplayB coloured;
    coloured.Initialize(DisplayInfo(), &probe, &vars.assigned);
    ASSERT_TRUE(coloured.SetDimensions(64, 64));
    EXPECT_FALSE(coloured.GetColorProcessor().NeedScanConversionCalc());

    // Only the second ring, the colour one, gets a frame. With colour off the display must leave
    // it aside and still report success.
    CineRing bRing(4, 64), colourRing(4, 1 << 16);
    colourRing.write(1);
    display.AddCineBlock(&bRing.block);
    display.AddCineBlock(&colourRing.block);
    EXPECT_TRUE(display.ProcessNext());
}

namespace {

// Colour map folders of one colour each (the top half of the velocity map
// in another colour), loaded into the process-wide collections for a test.
class LoadedMaps {
public:
    LoadedMaps()
    {
        // The numbers tie in with the test's variables: Color Map 3 finds the velocity and
        // variance maps, Power Map ID 5 the two power maps. Only the velocity map has two colours,
        // red above green, so inverting it or moving its baseline can be seen.
        load(mapCollections::m_velocityMaps, "velocity", 3, 0xFF0000, 0x00FF00);
        load(mapCollections::m_velocityVarianceMaps, "variance", 3, 0x0000FF, 0x0000FF);
        load(mapCollections::m_powerMaps, "power", 5, 0x808080, 0x808080);
        load(mapCollections::m_directionalPowerMaps, "directional", 5, 0xFFFF00, 0xFFFF00);
    }
    // The collections are static and outlive the test, so maps left in them would show up in the
    // tests that run later.
    ~LoadedMaps()
    {
        for (MapCollection* maps : {&mapCollections::m_velocityMaps, &mapCollections::m_velocityVarianceMaps,
                                    &mapCollections::m_powerMaps, &mapCollections::m_directionalPowerMaps})
            maps->removeAll();
    }

private:
    // Draws a map one pixel wide with a row for each of 256 levels, rows 0 to 127 in the top
    // colour and 128 to 255 in the bottom one. It is saved under its number, such as 3.png, in a
    // folder of its own, which the collection then reads.
    void load(MapCollection& maps, const std::string& name, int id, QRgb top, QRgb bottom)
    {
        // Widening the name character by character is enough for the plain ASCII names used here.
        const std::wstring folder = root.path().wstring() + L"/" + std::wstring(name.begin(), name.end());
        std::filesystem::create_directories(folder);
        QImage image(1, 256, QImage::Format_RGB32);
        for (int row = 0; row < 256; ++row)
            image.setPixel(0, row, row < 128 ? top : bottom);
        // A failed save ends this call only: the test is marked as failed, but the constructor
        // goes on to load the other maps.
        ASSERT_TRUE(image.save(QString::fromStdWString(folder + L"/" + std::to_wstring(id) + L".png")));
        maps.load(folder, false);
    }

    ScratchFolder root;
};

// The top byte is masked off, so that the comparison is of the colour alone, whatever the alpha.
std::uint32_t firstEntry(const CDisplayB& display)
{
    return display.GetColorMap().data()[0] & 0xFFFFFF;
}

} // namespace

TEST_F(BDisplayTest, ColourMapFollowsDopplerModeAndItsSwitches)
{
    LoadedMaps maps;
    Variables vars({{"Color Mode", "integer"}, {"Color Map", "integer"}, {"Power Map ID", "integer"},
                    {"Directional Power", "boolean"}, {"Velocity Variance", "boolean"}, {"Color Invert", "integer"},
                    {"Color Baseline", "integer"}});
    vars.setInt("Color Map", 3);
    vars.setInt("Power Map ID", 5);
    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    struct Case {
        int mode;
        bool directional, variance, invert;
        std::uint32_t colour;
    };
    // In velocity mode (1) the variance switch picks the variance map, even with the directional
    // switch on. In power mode (0) it is the other way round: variance changes nothing and
    // directional picks the map. Mode 2 shows the velocity map as 1 does. Inverting brings the
    // bottom colour to the first entry, so red turns to green.
    for (const Case& c : {Case{1, false, false, false, 0xFF0000}, Case{1, false, false, true, 0x00FF00},
                          Case{1, true, true, false, 0x0000FF}, Case{0, false, true, false, 0x808080},
                          Case{0, true, false, false, 0xFFFF00}, Case{2, false, false, false, 0xFF0000}}) {
        vars.setInt("Color Mode", c.mode);
        vars.set("Directional Power", c.directional);
        vars.set("Velocity Variance", c.variance);
        vars.setInt("Color Invert", c.invert ? 1 : 0);
        display.UpdateParams();
        EXPECT_EQ(firstEntry(display), c.colour) << c.mode << c.directional << c.variance << c.invert;
    }

    // The baseline moves the line between the two halves of the map.
    const auto redRows = [&] {
        return std::count_if(display.GetColorMap().data(), display.GetColorMap().data() + 256,
                             [](std::uint32_t entry) { return (entry & 0xFFFFFF) == 0xFF0000; });
    };
    // Back to the plain velocity map, as a moved baseline cannot be seen in a map of a single
    // colour.
    vars.setInt("Color Mode", 1);
    vars.set("Directional Power", false);
    vars.set("Velocity Variance", false);
    vars.setInt("Color Invert", 0);
    display.UpdateParams();
    const auto unshifted = redRows();
    vars.setInt("Color Baseline", 40);
    display.UpdateParams();
    EXPECT_NE(redRows(), unshifted);
    // Going back to 0 must restore the count exactly, so a shift has to start from the loaded map
    // and not from the last shifted one.
    vars.setInt("Color Baseline", 0);
    display.UpdateParams();
    EXPECT_EQ(redRows(), unshifted);

    // An imported map of 256 levels (read no further) fills each row of the
    // display's 32-column map, and is shown until the next update rebuilds it.
    std::vector<std::uint32_t> imported(256);
    // Each level gets its own grey, 128 for example 0x808080, so a row that is skipped or repeated
    // shows.
    for (std::size_t i = 0; i < imported.size(); ++i)
        imported[i] = 0x010101u * static_cast<std::uint32_t>(i);
    ASSERT_TRUE(display.ImportColorMap(imported.data()));
    const ColorMap& map = display.GetColorMap();
    // Both sizes are asserted because the loop below computes its index from them: the last one
    // read is 255 * 32 + 31 = 8191, the end of 32 * 256 entries.
    ASSERT_EQ(map.width(), 32);
    ASSERT_EQ(map.height(), 256);
    for (int row : {0, 1, 128, 255})
        for (int column : {0, 31})
            EXPECT_EQ(map.data()[row * 32 + column], imported[static_cast<std::size_t>(row)]) << row << ',' << column;
    display.UpdateParams();
    EXPECT_EQ(firstEntry(display), 0xFF0000u);
}

namespace {

// The mutex is what the test puts in, the display's own lock, and the other fields are what the
// callback found, the two flags at its latest call. The tests fill it by position, so the order of
// the fields matters.
struct Calls {
    int count = 0;
    bool mutexHeld = false;
    bool reentrant = false;
    kvzMutex::Handle mutex;
};

// Called under the display's lock: another thread cannot take it, this
// thread can take it again.
void onImage(void* user, int, int)
{
    Calls* calls = static_cast<Calls*>(user);
    ++calls->count;
    // Starts as true, so that mutexHeld becomes true only when the other thread has really been
    // turned away.
    bool taken = true;
    // The attempt must not wait: this thread sits in join while it holds the lock, so a waiting
    // thread would never end.
    std::thread other([&] { taken = kvzMutex::mtx_lock(calls->mutex, 0); });
    other.join();
    calls->mutexHeld = !taken;
    calls->reentrant = kvzMutex::mtx_lock(calls->mutex, 0);
    // The second lock has to be given back, or the display's mutex would stay locked once too
    // often after the callback.
    if (calls->reentrant)
        kvzMutex::mtx_unlock(calls->mutex);
}

} // namespace

TEST_F(BDisplayTest, PointTargetLandsWhereTheGeometrySaysAndMapsBack)
{
    modes->set("b-depth", 20);
    PointTarget target;
    ASSERT_TRUE(target.display.SetDimensions(256, 256));
    // These 1024 RF samples become the 256 raw samples expected below, four to one.
    ASSERT_EQ(target.rfLength(), 1024);

    const int line = 63, sample = 128; // line index 63 is element 64
    const std::vector<unsigned char> data = target.frame(line, sample);
    CineRing ring(2, static_cast<unsigned>(data.size()));
    ring.write(data, 1);
    target.display.AddCineBlock(&ring.block);
    Calls calls{0, false, false, target.display.m_mutex};
    target.display.SetCallback(onImage, &calls);
    ASSERT_TRUE(target.display.ProcessNext());
    ASSERT_EQ(calls.count, 1);
    EXPECT_TRUE(calls.mutexHeld);
    EXPECT_TRUE(calls.reentrant);

    std::uint8_t* raw = nullptr;
    ASSERT_TRUE(target.display.GetBRawData(&raw, false));
    int rawLines = 0, rawSamples = 0;
    target.display.GetBRawDataSize(&rawLines, &rawSamples);
    int rawPeak = 0;
    for (int i = 0; i < rawLines * rawSamples; ++i)
        rawPeak = std::max<int>(rawPeak, raw[i]);
    EXPECT_EQ(rawLines, 127);
    EXPECT_EQ(rawSamples, 256);
    EXPECT_GT(rawPeak, 0);
    std::uint8_t* image = nullptr;
    ASSERT_TRUE(target.display.GetBImage(&image, false));
    int peak = 0;
    for (int i = 0; i < 256 * 256; ++i)
        peak = std::max<int>(peak, image[i]);
    // In a black picture each pixel would equal a peak of 0, and their mean, the middle of the
    // picture, could pass for the echo.
    ASSERT_GT(peak, 0);
    // Several pixels can share the brightest grey, so their mean is taken; the first one found
    // would lie too far up and left. Index i stands for column i % 256 and row i / 256.
    double sumX = 0, sumY = 0, count = 0;
    for (int i = 0; i < 256 * 256; ++i)
        if (image[i] == peak) {
            sumX += i % 256;
            sumY += i / 256;
            ++count;
        }
    const int peakX = static_cast<int>(std::lround(sumX / count));
    const int peakY = static_cast<int>(std::lround(sumY / count));

    int x = 0, y = 0;
    // The conversions take the element number 64, not the line index 63 that the frame was built
    // with.
    target.display.GetPixelCoordinates(64, sample, &x, &y, false, 0);
    EXPECT_NEAR(peakX, x, 2);
    EXPECT_NEAR(peakY, y, 2);

    int backLine = 0, backSample = 0;
    // The way back starts from whole pixels, which lose a fraction, so one line or sample of
    // difference is allowed.
    ASSERT_TRUE(target.display.GetUltrasoundCoordinates(x, y, &backLine, &backSample, false, 0));
    EXPECT_NEAR(backLine, 64, 1);
    EXPECT_NEAR(backSample, sample, 1);

    // The XRGB copy shows the same grey.
    std::vector<std::uint32_t> xrgb(256 * 256);
    // GetImage is handed a buffer of the test's own, with room for all 256 * 256 pixels, while
    // GetBImage above fills in a null pointer.
    std::uint32_t* out = xrgb.data();
    ASSERT_TRUE(target.display.GetImage(&out));
    EXPECT_EQ(xrgb[std::size_t(peakY) * 256 + peakX] & 0xFF, std::uint32_t(peak));

    int xs[4], ys[4];
    ASSERT_TRUE(target.display.GetROI(xs, ys));
    int cx = 0, cy = 0;
    target.display.GetPixelCoordinates(127, 256, &cx, &cy, false, 0);
    EXPECT_EQ(xs[2], cx);
    EXPECT_EQ(ys[2], cy);
    target.display.GetPixelCoordinates(1, 0, &cx, &cy, false, 0);
    EXPECT_EQ(xs[0], cx);
    EXPECT_EQ(ys[0], cy);
    EXPECT_LT(xs[0], xs[1]);
    EXPECT_LT(ys[1], ys[2]);

    URect arc;
    EXPECT_FALSE(target.display.GetHorizontalArcRect(&arc, false, true, 0));
}

TEST_F(BDisplayTest, NothingToProcessCallsNobody)
{
    PointTarget target;
    ASSERT_TRUE(target.display.SetDimensions(256, 256));
    Calls calls{0, false, false, target.display.m_mutex};
    target.display.SetCallback(onImage, &calls);
    EXPECT_FALSE(target.display.Process());
    EXPECT_EQ(calls.count, 0);
}

TEST_F(BDisplayTest, NewColourBoxFitsInsideTheBImage)
{
    lumbo::LumboState::Get().imagingMode = 2;
    modes->set("b-depth", 20);
    PointTarget target;
    target.vars.setInt("Color Mode", 1);
    ASSERT_TRUE(target.display.SetDimensions(256, 256));
    prmsScanConvert colour;
    target.display.GetColorProcessor().GetScParams(colour);
    // The box as it stands is the measure for the moves below, which may shift it but not resize
    // it.
    const URect current = colour.m_imageRect;

    URect box;
    // With false as the last argument the current box comes back as it is; with true it is moved
    // towards the point.
    ASSERT_TRUE(target.display.GetNewColorBox(128, 128, &box, false));
    EXPECT_EQ(box, current);

    const prmsScanConvert b = bRecord(target.display);
    // The centre, two opposite corners and a point near the right edge. At (0, 0) or (255, 255) a
    // box would stick out of the image, so it has to be pushed back whole, and its size is checked
    // along with its limits.
    for (const auto& [x, y] : {std::pair{128, 128}, std::pair{0, 0}, std::pair{255, 255}, std::pair{250, 10}}) {
        ASSERT_TRUE(target.display.GetNewColorBox(x, y, &box, true));
        EXPECT_GE(box.left, b.m_imageRect.left) << x << "," << y;
        EXPECT_LE(box.right, b.m_imageRect.right) << x << "," << y;
        EXPECT_GE(box.top, b.m_imageRect.top) << x << "," << y;
        EXPECT_LE(box.bottom, b.m_imageRect.bottom) << x << "," << y;
        EXPECT_EQ(box.right - box.left, current.right - current.left);
        EXPECT_EQ(box.bottom - box.top, current.bottom - current.top);
    }
}

TEST_F(BDisplayTest, ArcRectOfACurvedProbeSurroundsTheArc)
{
    Variables vars({{"B Image Rect", "rectangle"}});
    vars.set("B Image Rect", URect(0, 10, 128, 100));
    const KvzProbe probe = probeOf(0, 128, 400, 40000);
    CDisplayB display;
    display.Initialize(DisplayInfo(), &probe, &vars.assigned);
    ASSERT_TRUE(display.SetDimensions(320, 240));
    const prmsScanConvert b = bRecord(display);

    URect top, bottom;
    // The third argument chooses the arc: true the one at the image's top, row 10, false the one
    // at its bottom, row 100. The deeper arc has the larger radius and so reaches further down.
    ASSERT_TRUE(display.GetHorizontalArcRect(&top, false, true, 0));
    ASSERT_TRUE(display.GetHorizontalArcRect(&bottom, false, false, 0));
    const int spacing = static_cast<int>(sysutil::GetSampleSize(b.m_samplingFreq, b.m_soundVelocity));
    // The arc's radius in pixels: ten samples of depth plus the probe's radius of 40000 microns,
    // divided by the microns per pixel. The 1 makes up for the fraction the division drops. With a
    // spacing of 77 and 400 microns a pixel it would be 40770 / 400 = 101, plus 1.
    const int mx = (spacing * 10 + 40000) / b.m_microns.x + 1;
    // The square surrounds the full circle about the origin. Right and bottom get one more because
    // they lie just past the last pixel.
    EXPECT_EQ(top, URect(b.m_origin.x - mx, b.m_origin.y - mx, b.m_origin.x + mx + 1, b.m_origin.y + mx + 1));
    EXPECT_GT(bottom.bottom, top.bottom);
}
