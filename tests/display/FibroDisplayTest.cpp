/*
 * Tests the shear-wave display from its settings to the pixels it draws. The fixture declares and
 * sets the variables, routes sound to memory and creates the display without a cine block; tests
 * that need frames attach a ring and write synthetic RF into it. Results come back through the
 * processor's parameters, the three elasticity values, the colour map and a canvas. The last test
 * runs processing on a second thread while the first keeps updating and drawing.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayFibro.h"
#include "imgchain/mapCollections.h"
#include "platform/WaveOut.h"
#include "simulators/WaveOutMemorySink.h"

#include <QImage>

#include <atomic>
#include <cmath>
#include <thread>

using namespace display_test;

namespace {

// Opens the protected state, so that tests can plant values and frames as well as read them.
class TestFibro : public CDisplayFibro {
public:
    using CDisplay::m_currentFrames;
    using CDisplay::m_imageBuffer;
    using CDisplayFibro::m_colorMap;
    using CDisplayFibro::m_elasticity;
    using CDisplayFibro::m_fibroProcessor;
};

constexpr int kSamples = 1000;
constexpr int kEnsemble = 100;

// Names and values are paired by index and SetUp loops over the names, so both arrays must keep
// the same length and order.
const char* const kSettings[] = {"Fibro Ensemble", "Fibro PRP-O", "B RF Decimation", "Filtering Window Size",
                                 "Fibro Scale", "Fibro Line Skip", "Fibro Search Size", "Fibro nLSE", "Fibro Angle"};
const int kValues[] = {kEnsemble, 400, 0, 32, 1, 1, 5, 4, 45000};

// A setting left out of this list reaches the processor as -1, which one test relies on.
std::vector<BVariables::Declaration> fibroDeclarations()
{
    std::vector<BVariables::Declaration> all = {{"Display Rectangle", "rectangle"},
                                                {"Active", "integer"},
                                                {"Frozen State", "integer"},
                                                {"Exists", "boolean"}};
    for (const char* id : kSettings)
        all.emplace_back(id, "integer");
    return all;
}

// A 256-row map of one colour as map file 2 of the velocity maps.
void loadVelocityMap(ScratchFolder& folder, QRgb colour)
{
    QImage image(1, 256, QImage::Format_RGB32);
    image.fill(colour);
    // Writing an empty file first yields the full path, which the PNG then overwrites. The maps
    // are loaded by folder, so the name is cut off at the last slash.
    const std::wstring path = folder.write("2.png", "");
    ASSERT_TRUE(image.save(QString::fromStdWString(path), "PNG"));
    mapCollections::m_velocityMaps.load(path.substr(0, path.rfind(L'/')), false);
}

// The shear-wave display on its parent, a ring of 100 firings of a
// 1000-sample line, and the sound going to memory.
class FibroDisplayTest : public WiredDisplays {
protected:
    FibroDisplayTest() : variables(fibroDeclarations()) {}
    void SetUp() override
    {
        WiredDisplays::SetUp();
        // The memory sink is in place before the display is created and is taken away only after
        // the display has been destroyed.
        platform::setWaveOutBackend(&sound);
        variables.setRect("Display Rectangle", URect(0, 0, kWidth, kHeight));
        variables.setBool("Exists", true);
        for (std::size_t i = 0; i < std::size(kSettings); ++i)
            variables.setInt(kSettings[i], kValues[i]);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        display = new TestFibro;
        ASSERT_TRUE(display->Create(info("Fibro 1", DISPLAY_FIBRO), &variables.assigned, &parent));
        display->Update(true);
    }
    void TearDown() override
    {
        // The pointer is still null if SetUp stopped before creating the display.
        if (display)
            display->DestroyWindow();
        mapCollections::m_velocityMaps.removeAll();
        platform::setWaveOutBackend(nullptr);
        WiredDisplays::TearDown();
    }
    void attachRing()
    {
        ring = std::make_unique<CineRing>(4, kSamples * 2, kEnsemble);
        display->AddCineBlock(udtRF, &ring->block);
        // The line length comes from the cine block, so the settings have to be read again once it
        // is attached.
        display->Update(true);
    }
    // Speckle that moves a little from firing to firing.
    void writeFrame(short id)
    {
        std::vector<std::int16_t> rf(std::size_t(kSamples) * kEnsemble);
        for (int line = 0; line < kEnsemble; ++line)
            for (int i = 0; i < kSamples; ++i) {
                // The pattern shifts by at most 0.3 samples and repeats about every 21 firings (2
                // pi / 0.3). Firing 5, for example, is shifted by 0.3 * sin(1.5), about 0.299. The
                // amplitude of 4000 fits easily in 16 bits.
                const double x = i + 0.3 * std::sin(line * 0.3);
                rf[std::size_t(line) * kSamples + i] =
                    static_cast<std::int16_t>(4000 * std::sin(x * 1.25) * std::cos(x * 0.031));
            }
        ring->write(rf.data(), id);
    }
    prmsFibro params() const
    {
        prmsFibro p;
        display->m_fibroProcessor.GetFibroParams(p);
        return p;
    }

    // Members are destroyed in reverse order, so the ring goes first and the sound sink last, all
    // of them after TearDown has destroyed the display.
    WaveOutMemorySink sound;
    BVariables variables;
    CWnd parent;
    TestFibro* display = nullptr;
    std::unique_ptr<CineRing> ring;
};

} // namespace

TEST(FibroCaptions, StiffnessInKilopascalsAndTheFitColouredByItsConfidence)
{
    // The values are stiffness, estimate and confidence in percent. 12.4 and 13.6 show rounding to
    // the nearest integer, not truncation. 71 and 70 mark the border: 70 still counts as a poor
    // fit.
    const struct {
        double elasticity[3];
        const wchar_t* stiffness;
        const wchar_t* estimate;
        COLORREF colour;
    } cases[] = {
        {{12.4, 13.6, 71}, L"12 kPa", L"14 kPa (CC 71%)", CDisplayFibro::kGoodFit},
        {{12.4, 13.6, 70}, L"12 kPa", L"14 kPa (CC 70%)", CDisplayFibro::kPoorFit},
        {{0, 0, 0}, L"0 kPa", L"0 kPa (CC 0%)", CDisplayFibro::kPoorFit},
    };
    for (const auto& c : cases) {
        const auto captions = CDisplayFibro::CaptionsOf(c.elasticity);
        EXPECT_EQ(captions.stiffness, c.stiffness);
        EXPECT_EQ(captions.estimate, c.estimate);
        EXPECT_EQ(captions.estimateColour, c.colour) << c.elasticity[2];
    }
    // Pins the colours themselves, since the cases above would also pass if both constants were
    // equal.
    EXPECT_EQ(CDisplayFibro::kGoodFit, RGB(0x4B, 0xFF, 0x4B));
    EXPECT_EQ(CDisplayFibro::kPoorFit, RGB(0xFF, 0x4B, 0x4B));
}

TEST_F(FibroDisplayTest, SettingsReachTheProcessorWithTheLineLengthOfTheCineBlock)
{
    prmsFibro p = params();
    EXPECT_EQ(p.m_samplesPerLine, 0); // no cine block
    EXPECT_EQ(p.m_ensemble, kEnsemble);
    EXPECT_EQ(p.m_angle, 45000);
    EXPECT_EQ(p.m_display, -1); // not declared
    EXPECT_EQ(p.m_windowShift, -1);
    attachRing();
    EXPECT_EQ(params().m_samplesPerLine, kSamples);
}

TEST_F(FibroDisplayTest, OnlyAForcedUpdateLoadsVelocityMapTwo)
{
    ScratchFolder maps;
    loadVelocityMap(maps, qRgb(10, 20, 30));
    display->Update(false);
    // The mask drops the top byte, and qRgb(10, 20, 30) is 0x0A141E in the rest.
    EXPECT_NE(display->m_colorMap.data()[0] & 0xFFFFFF, 0x0A141Eu);
    display->Update(true);
    EXPECT_EQ(display->m_colorMap.data()[0] & 0xFFFFFF, 0x0A141Eu);
    // Replacing the loaded map must not reach a display that already has its colours until an
    // update is forced.
    loadVelocityMap(maps, qRgb(40, 50, 60));
    display->Update(false);
    EXPECT_EQ(display->m_colorMap.data()[0] & 0xFFFFFF, 0x0A141Eu);
}

TEST_F(FibroDisplayTest, AFrameWithoutIdIsNotProcessedAndTheTextsKeepTheirValues)
{
    attachRing();
    writeFrame(1);
    // -5 is a marker that shows whether a pass has written the results.
    display->m_elasticity[0] = display->m_elasticity[1] = display->m_elasticity[2] = -5;
    ASSERT_TRUE(display->NeedsUpdate());
    const CineBlock::Frame frame = display->m_currentFrames[0];
    // Keeps the data pointer and changes the id to -1, so the missing id is what makes the display
    // skip the frame.
    display->m_currentFrames[0] = CineBlock::Frame{frame.data, -1, 0};
    display->Process();
    EXPECT_EQ(display->m_elasticity[0], -5);
    EXPECT_EQ(display->m_elasticity[2], -5);

    display->m_currentFrames[0] = frame;
    // Four bytes of 0x7F mark the first pixel, so the pass with the valid id must be seen to write
    // the image too.
    std::memset(display->m_imageBuffer.Ptr(), 0x7F, 4);
    display->Process();
    EXPECT_NE(display->m_elasticity[2], -5);
    EXPECT_NE(reinterpret_cast<const std::uint32_t*>(display->m_imageBuffer.Ptr())[0], 0x7F7F7F7Fu);
}

TEST_F(FibroDisplayTest, TheTextsAreDrawnOverTheImage)
{
    // With a black image, whatever is lit on the canvas comes from the texts.
    std::memset(display->m_imageBuffer.Ptr(), 0, static_cast<std::size_t>(kWidth) * kHeight * 4);
    display->m_elasticity[0] = 12.4;
    display->m_elasticity[1] = 13.6;
    display->m_elasticity[2] = 71;
    Canvas canvas(kWidth, kHeight);
    display->Draw(&canvas.dc);
    int lit = 0, greenish = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF p = canvas.dc.GetPixel(x, y) & 0xFFFFFF;
            lit += p != 0;
            // Picks out the good-fit colour, chosen by the confidence of 71: green 255 exceeds 2 *
            // 75 + 40 = 190. White text fails, as 255 is below 550.
            greenish += GetGValue(p) > 2 * GetRValue(p) + 40;
        }
    EXPECT_GT(lit, 0);
    EXPECT_GT(greenish, 0);
    EXPECT_EQ(canvas.dc.GetPixel(kWidth - 1, kHeight - 1) & 0xFFFFFF, 0u); // below the texts: the image
}

TEST_F(FibroDisplayTest, SettingsAndResultsPassBetweenThreadsUnderTheDisplayLock)
{
    attachRing();
    writeFrame(1);
    // Checked before the thread starts, because a failed assertion returns from the test and
    // destroying a joinable std::thread ends the program. The five passes all work on the frame
    // fetched here.
    ASSERT_TRUE(display->NeedsUpdate());
    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < 5; ++i)
            display->Process();
        done = true;
    });
    Canvas canvas(kWidth, kHeight);
    // How many rounds run beside the processing depends on timing. Whatever the interleaving, the
    // line length must come out intact.
    while (!done) {
        display->Update(false);
        display->Draw(&canvas.dc);
    }
    processing.join();
    EXPECT_EQ(params().m_samplesPerLine, kSamples);
}
