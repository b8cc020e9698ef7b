/*
 * Exercises the B-mode processor's decisions: when it refuses frames, which filter runs on the
 * lines or on the converted image, and what passes through when a filter is disabled or fails.
 * Most filter tests take an unfiltered image as baseline, then rebuild the expected result by
 * calling the filter and a separate ScanConverter by hand. The speckle enable and the installed
 * enhancement kit act beyond a single Road, so the order in which a test creates them matters.
 * Persistence, tinting, the RF trace and allocation behaviour have tests of their own.
 */
#include "BModeRoadFixture.h"

#include "adaptfilt/AllocationCounter.h"
#include "imgchain/ChromaMap.h"
#include "imgchain/PersistenceFilter.h"
#include "imgchain/RecordingEnhancementKit.h"
#include "imgchain/SpeckleSettings.h"
#include "sysutil/HeapHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using bmodetest::Road;
using bmodetest::SpeckleEnabled;

namespace {

// Settings that the speckle filter reads and that all differ where their
// order could be mixed up.
void speckleSettings(prmsFilterB& f)
{
    f.m_asrLineStrength = 28, f.m_asrSmoothLevel = 32, f.m_asrWeight = 1, f.m_asrContrast = 20, f.m_asrLpCut = 10;
    f.m_newAsrFlag = 1, f.m_newAsrWeight = 0, f.m_newAsrFullNorm = 0, f.m_newAsrTensorSigma = 50;
    f.m_newAsrSigmaMP = 46, f.m_newAsrSigmaMM = 0, f.m_newAsrLpcCutOff = 20, f.m_newAsrLpfCutOff = 30;
    f.m_newAsrTensorSize = 5, f.m_newAsrIndex = 2, f.m_newAsrDecY = 10, f.m_newAsrDecX = 10;
}

std::vector<std::uint8_t> imageOfType(int type, std::vector<std::uint8_t>* raw = nullptr)
{
    // A new Road for each call means no persistence history or earlier settings carry over, so
    // images of different types can be compared directly.
    Road r;
    r.filter.m_filterType = type;
    speckleSettings(r.filter);
    r.configure();
    // EXPECT is used because gtest's ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(r.process(r.speckle()));
    if (raw)
        raw->assign(r.b.GetRawData(), r.b.GetRawData() + std::size_t(r.lines()) * r.samples());
    return r.image();
}

TEST(BModeProcessing, RefusesWhatItCannotProcessAndLeavesOutputs)
{
    Road r;
    const auto frame = r.speckle();
    // The setters alone leave the processor without its calculated tables, so the first frame has
    // to be refused.
    r.b.SetImageDimensions(r.s.width, r.s.height);
    r.b.SetProbe(&r.s.probe);
    r.b.SetScParams(r.s.prms);
    r.b.SetRfIqParams(r.iq);
    EXPECT_FALSE(r.process(frame)); // before the first CalcAll
    // A configuration that cannot be processed must not stick: after 602 is refused, 600 works on
    // the same processor.
    r.configure(602);
    EXPECT_FALSE(r.process(frame));
    r.configure(600);
    EXPECT_TRUE(r.process(frame));
    const auto image = r.image();
    // Makes sure the image is not all zeros, as the later check that it is unchanged would mean
    // little on a blank one.
    EXPECT_NE(std::count(image.begin(), image.end(), 0), std::ptrdiff_t(image.size()));
    EXPECT_FALSE(r.b.Process(nullptr));
    // Removing the probe makes a configured processor refuse again, and the last good image must
    // stay as it was.
    r.b.SetProbe(nullptr);
    EXPECT_FALSE(r.process(frame));
    EXPECT_EQ(r.image(), image);
}

TEST(BModeProcessing, SpeckleFilterHonoursTheEnableAndItsSettingsOrder)
{
    std::vector<std::uint8_t> raw;
    // The raw lines come from the unfiltered run and serve below as input to a filter called by
    // hand.
    const auto plain = imageOfType(0, &raw);
    SpeckleEnabled enabled;
    const auto speckle = imageOfType(1);
    EXPECT_NE(speckle, plain);

    // The same filter called with the settings in their order, then converted.
    Road r;
    speckleSettings(r.filter);
    const prmsFilterB& f = r.filter;
    ASRFilter asr;
    std::vector<std::uint8_t> filtered(raw.size());
    // The settings go in by position, so a swapped pair inside the processor would give a
    // different image. The five literal zeros are arguments that speckleSettings has no values
    // for.
    asr.applyFilter(raw.data(), filtered.data(), r.samples(), r.lines(), f.m_asrLineStrength, f.m_asrSmoothLevel,
                    f.m_asrWeight, f.m_asrContrast, f.m_asrLpCut, 0, 0, 0, 0, 0, f.m_newAsrFlag, f.m_newAsrWeight,
                    f.m_newAsrFullNorm, f.m_newAsrTensorSigma, f.m_newAsrSigmaMP, f.m_newAsrSigmaMM,
                    f.m_newAsrLpcCutOff, f.m_newAsrLpfCutOff, f.m_newAsrTensorSize, f.m_newAsrIndex, f.m_newAsrDecY,
                    f.m_newAsrDecX);
    ScanConverter sc;
    ASSERT_TRUE(sc.CalcTables(&r.s.probe, r.s.prms, r.s.width, r.s.height));
    std::vector<std::uint8_t> expected(std::size_t(r.s.width) * r.s.height, 0);
    // Sharpness off and cubic line interpolation have to match what the Road uses by default, or
    // the images would differ for reasons unrelated to the filter.
    sc.ScanConvertBW(filtered.data(), expected.data(), r.samples(), r.lines(), ScanConverter::SharpnessOff,
                     ScanConverter::InterpCubicLines);
    EXPECT_EQ(speckle, expected);

    // Enhancement on the lines without the kit falls back to the speckle filter.
    EXPECT_EQ(imageOfType(2), speckle);
    // Without the kit the image enhancement leaves the converted image.
    EXPECT_EQ(imageOfType(3), plain);

    ASRFilter::setEnabled(false);
    EXPECT_EQ(imageOfType(1), plain);
    EXPECT_EQ(imageOfType(2), plain); // the fallback skips the enable check, but a disabled filter copies
}

// The filter throws when it cannot have its working memory; whoever calls it
// through the settings passes the image on unfiltered, also in place.
TEST(BModeProcessing, ASpeckleFilterThatThrowsLeavesTheImageUnfiltered)
{
    SpeckleEnabled enabled;
    prmsFilterB f;
    speckleSettings(f);
    // FromFilterB gathers the speckle fields once, and Apply takes them from there together with
    // the filter and the image size.
    const kvz::speckle::Settings settings = kvz::speckle::FromFilterB(f);
    ASRFilter filter;
    std::vector<std::uint8_t> image(64 * 64);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 % 251);
    const auto original = image;
    // Too many pixels for any working memory: the filter gives up before it
    // reads or writes one.
    constexpr int kHuge = 1 << 20;
    // 2^20 by 2^20 is 2^40 pixels, a tebibyte even at one byte each. Source and destination are
    // the same buffer, so a partial write would destroy the input.
    EXPECT_FALSE(kvz::speckle::Apply(filter, settings, image.data(), image.data(), kHuge, kHuge));
    EXPECT_EQ(image, original);
    // The filter goes on with an image it can hold.
    std::vector<std::uint8_t> filtered(image.size());
    // The same filter object is used again to show that the failed call left it in working order.
    EXPECT_TRUE(kvz::speckle::Apply(filter, settings, image.data(), filtered.data(), 64, 64));
    EXPECT_NE(filtered, original);
}

TEST(BModeProcessing, ImageSpeckleFilterStaysInsideTheConvertedArea)
{
    const auto plain = imageOfType(0);
    SpeckleEnabled enabled;
    Road r;
    r.filter.m_filterType = BProcessor::SpeckleOnImage;
    speckleSettings(r.filter);
    r.configure();
    ASSERT_TRUE(r.process(r.speckle()));
    const auto image = r.image();
    int left, right, top, bottom;
    ScanConverter sc;
    // A second converter with the same geometry supplies the bounding box of the converted area.
    ASSERT_TRUE(sc.CalcTables(&r.s.probe, r.s.prms, r.s.width, r.s.height));
    sc.getSCBoundraies(&left, &right, &top, &bottom);
    int changedInside = 0;
    for (int y = 0; y < r.s.height; ++y)
        for (int x = 0; x < r.s.width; ++x) {
            const std::size_t i = std::size_t(y) * r.s.width + x;
            // The bounds are inclusive: pixels on left, right, top and bottom count as inside and
            // may change.
            if (x < left || x > right || y < top || y > bottom)
                ASSERT_EQ(image[i], plain[i]) << x << "," << y;
            else
                changedInside += image[i] != plain[i];
        }
    // Without a minimum number of changes the test would also pass if the filter did not run at
    // all.
    EXPECT_GT(changedInside, 100);
}

TEST(BModeProcessing, EnhancementFiltersLinesOrImageAndFailuresPassThrough)
{
    std::vector<std::uint8_t> raw;
    // The baseline is taken before the kit is installed.
    const auto plain = imageOfType(0, &raw);
    enhancetest::InstalledKit kit;
    {
        Road r;
        r.filter.m_filterType = BProcessor::EnhanceOnLines;
        r.filter.m_clarityFilterIndex = 3;
        r.filter.m_cvDiParamValue = 250;
        r.configure();
        ASSERT_TRUE(r.b.EnhanceTool().IsValid());
        ASSERT_TRUE(r.process(r.speckle()));
        // Set up for lines of samples, with the tuning value in units.
        const auto setups = kit->named("enhanceSetup");
        ASSERT_FALSE(setups.empty());
        // The kit sees one scan line as an image row, so the width is the sample count and the
        // height the line count.
        EXPECT_EQ(setups.back().numbers[0], r.samples());
        EXPECT_EQ(setups.back().numbers[1], r.lines());
        // The setting is kept in hundredths: 250 reaches the kit as 2.5.
        EXPECT_EQ(kit->named("setDIParameter").at(0).numbers[2], 2.5);
        std::vector<std::uint8_t> mean(raw.size());
        // The test kit's enhancement is a 3 x 3 mean, which lets the expected lines be worked out
        // exactly before they are converted.
        kit->mean3x3(raw.data(), mean.data());
        ScanConverter sc;
        ASSERT_TRUE(sc.CalcTables(&r.s.probe, r.s.prms, r.s.width, r.s.height));
        std::vector<std::uint8_t> expected(plain.size(), 0);
        sc.ScanConvertBW(mean.data(), expected.data(), r.samples(), r.lines(), ScanConverter::SharpnessOff,
                         ScanConverter::InterpCubicLines);
        EXPECT_EQ(r.image(), expected);

        // When the kit's per-frame call fails, the frame still succeeds and shows the unfiltered
        // lines. The failure list is cleared afterwards so that the next block starts with a
        // working kit.
        kit->failing = {"enhanceNext"};
        ASSERT_TRUE(r.process(r.speckle()));
        EXPECT_EQ(r.image(), plain);
        kit->failing.clear();
    }
    {
        Road r;
        r.filter.m_filterType = BProcessor::EnhanceOnImage;
        r.configure();
        ASSERT_TRUE(r.process(r.speckle()));
        std::vector<std::uint8_t> expected(plain.size());
        kit->mean3x3(plain.data(), expected.data());
        ScanConverter sc;
        ASSERT_TRUE(sc.CalcTables(&r.s.probe, r.s.prms, r.s.width, r.s.height));
        // The mean spreads grey levels across the edge of the scanned area, so the mask has to
        // follow the filter to blacken the outside again.
        sc.ApplyMask(expected.data());
        // On the converted image the kit works with the screen width instead of the sample count.
        EXPECT_EQ(kit->width, r.s.width);
        EXPECT_EQ(r.image(), expected);
    }
}

TEST(BModeProcessing, PersistenceBlendsInSixteenths)
{
    PersistenceFilter p;
    ASSERT_TRUE(p.Init(4, 3));
    p.ClearBuffer(100);
    std::uint8_t image[4] = {200, 200, 200, 200};
    ASSERT_TRUE(p.Apply(image));
    // Persistence 3 weighs history with 6 and the new pixel with 10 sixteenths: (200 * 10 + 100 *
    // 6) / 16 = 162.5, cut to 162.
    EXPECT_EQ(image[0], 162);
    EXPECT_EQ(image[3], 162);
    std::uint8_t again[4] = {162, 162, 162, 162};
    // Had the history stayed at 100, this would give (162 * 10 + 100 * 6) / 16 = 138.
    ASSERT_TRUE(p.Apply(again)); // the history held 162 too
    EXPECT_EQ(again[0], 162);
    // Values out of range are refused and the previous setting of 3 stays in force.
    EXPECT_FALSE(p.SetPersistence(8));
    EXPECT_FALSE(p.SetPersistence(-1));
    EXPECT_EQ(p.GetPersistence(), 3);
    PersistenceFilter empty;
    EXPECT_FALSE(empty.Apply(image));

    Road r;
    r.filter.m_persistence = 3;
    r.configure();
    EXPECT_EQ(r.b.Persistence().GetPersistence(), 3);
    // Setting the image dimensions resets persistence to 0, even when the size is the same.
    r.b.SetImageDimensions(r.s.width, r.s.height);
    EXPECT_EQ(r.b.Persistence().GetPersistence(), 0);
}

TEST(BModeProcessing, ChromaMapTintsGreyLevels)
{
    std::int32_t table[256];
    ASSERT_TRUE(ChromaMap::Load(table, 0, 0, 77));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i << 16 | i << 8 | i);
    ASSERT_TRUE(ChromaMap::Load(table, 2, 0, 0));
    // Map 2 turns grey 128 into red 98, green 108 and blue 158, packed with red in the highest of
    // the three bytes.
    EXPECT_EQ(table[128], 98 << 16 | 108 << 8 | 158);
    std::uint8_t grey[256];
    std::fill(std::begin(grey), std::end(grey), 128);
    // This overload looks up levels from the given grey array. All its entries are 128, so entry 0
    // receives the tint of level 128; map 0 with 60 and 130 gives the same colour there as map 2.
    ASSERT_TRUE(ChromaMap::Load(grey, table, 0, 60, 130));
    EXPECT_EQ(table[0], 98 << 16 | 108 << 8 | 158);
    EXPECT_FALSE(ChromaMap::Load(nullptr, table, 0, 0, 0));
}

TEST(BModeProcessing, RfTraceByLineType)
{
    Road r;
    const auto frame = r.speckle();
    const int L = r.rfLength();
    struct Case {
        int type, line, count;
        bool written;
    };
    for (const Case c : {Case{1, 0, 4, true}, Case{1, 3, 4, true}, Case{0, 2, 4, true}, Case{2, -1, 5, true},
                         Case{1, 0, 0, false}, Case{1, -2, 4, false}, Case{1, 4, 4, false}, Case{1, -1, 4, false}}) {
        r.filter.m_rfLineType = c.type;
        r.filter.m_rfDrawLine = c.line;
        r.filter.m_rfNumLines = c.count;
        r.configure();
        const auto [trace, n] = r.b.GetRfDrawLine();
        ASSERT_EQ(n, L);
        // The trace is filled with -7 after configure, so samples the processor leaves alone can
        // be told from those it writes.
        std::fill_n(const_cast<std::int16_t*>(trace), n, std::int16_t(-7));
        ASSERT_TRUE(r.process(frame));
        for (int i = 0; i < L; ++i) {
            std::int16_t expected = -7;
            if (c.written && c.type == 1)
                expected = frame[std::size_t(c.line) * L + i];
            else if (c.written && c.type == 0)
                expected = std::int16_t(std::abs(frame[std::size_t(c.line) * L + i]));
            else if (c.written) {
                int m = 0;
                for (int l = 0; l < c.count; ++l)
                    m = std::max(m, std::abs(int(frame[std::size_t(l) * L + i])));
                expected = std::int16_t(m);
            }
            ASSERT_EQ(trace[i], expected) << c.type << " " << c.line << " " << i;
        }
    }
}

TEST(BModeProcessing, NoFrameAfterTheFirstAllocates)
{
    enhancetest::InstalledKit kit;
    SpeckleEnabled enabled;
    for (int type : {0, 1, 2, 3, 4}) {
        Road r;
        r.filter.m_filterType = type;
        r.filter.m_persistence = 3;
        speckleSettings(r.filter);
        r.configure();
        const auto frame = r.speckle();
        // The first frame may still allocate working memory, so it runs before the counter exists.
        ASSERT_TRUE(r.process(frame));
        // The kit's call log would itself allocate and be counted, so recording stops first.
        kit->recording = false;
        asrtest::AllocationCounter counter;
        ASSERT_TRUE(r.process(frame));
        ASSERT_TRUE(r.process(frame));
        EXPECT_EQ(counter.count(), 0) << type;
    }
}

TEST(BModeProcessing, FailedAllocationsRefuseFrames)
{
    Road r;
    const auto frame = r.speckle();
    // The hooks go in after the Road and the frame exist, so the failures hit the buffers that
    // configure sets up and not the test's own data. The processor then has to refuse the frame
    // instead of using memory it did not get.
    HeapHooks hooks(2048);
    r.configure();
    EXPECT_FALSE(r.process(frame));
}

} // namespace
