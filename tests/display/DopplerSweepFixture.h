/*
 * Sets up a sweep display in a known state and gives tests direct access to its pixels and inner
 * fields. SetUp fills the variables before Create and Update read them and attaches the cine block
 * in between. A test then calls write() to put packets into the ring and processPass() to have
 * them turned into columns, and reads the result through pixel() or marked(). Marking columns
 * beforehand shows which of them a pass has left alone.
 */
#pragma once

// A spectral sweep display (spectral or vector Doppler) on an offscreen
// parent, bound to its own variables and fed Doppler packets through a real
// cine block, driven as the display threads drive it.

#include "MDisplayFixture.h"

#include "sysutil/sysutil.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace display_test {

// Opens a sweep kind's state to the tests.
template <typename Kind>
class OpenSweep : public Kind {
public:
    using CDisplay::m_cineFrame;
    using CDisplay::m_cineState;
    using CDisplay::m_clientRect;
    using CDisplay::m_imageBuffer;
    using CDisplay::m_noDataStamp;
    using CDisplay::m_pendingFrames;
    using Kind::m_colorTable;
    using Kind::m_processor;
    using Kind::m_shownFrame;
    using Kind::m_traceVisible;

    // The pixels as drawn: live columns the display has put off included.
    std::uint32_t pixel(int x, int y)
    {
        // The pointer is fetched anew on each access, since asking for it is what brings the
        // put-off columns into the bitmap. Rows are client width pixels of 32 bits with no
        // padding; the top byte is masked off because it carries no colour.
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(this->GetBitmapDataPtr());
        return pixels[y * m_clientRect.Width() + x] & 0xFFFFFF;
    }
    void setPixel(int x, int y, std::uint32_t value)
    {
        reinterpret_cast<std::uint32_t*>(this->GetBitmapDataPtr())[y * m_clientRect.Width() + x] = value;
    }
    // Marks a whole column with a colour no processing makes.
    void mark(int x, std::uint32_t value)
    {
        for (int y = 0; y < m_clientRect.Height(); ++y)
            setPixel(x, y, value);
    }
    // Compares the lower 24 bits and is true only if the entire column still has the colour; one
    // redrawn pixel makes it false.
    bool marked(int x, std::uint32_t value)
    {
        for (int y = 0; y < m_clientRect.Height(); ++y)
            if (pixel(x, y) != (value & 0xFFFFFF))
                return false;
        return true;
    }
};

constexpr std::uint32_t kMarker = 0x123456;

template <typename Kind, EDisplayType Type>
class DopplerSweepTest : public WiredDisplays {
protected:
    static constexpr int kW = 100;
    static constexpr int kH = 64;
    static constexpr int kPrp = 100;
    // Packets per spectral line.
    static constexpr int kSamplesPerLine = 16;
    static constexpr int kGateMicrons = 616;

    DopplerSweepTest()
        : variables({{"Display Rectangle", "rectangle"},
                     {"Active", "integer"},
                     {"Frozen State", "integer"},
                     {"Exists", "boolean"},
                     {"Scroll Type", "integer"},
                     {"Lrp", "integer"},
                     {"Prp", "integer"},
                     {"Live", "integer"},
                     {"Gate Size", "integer"},
                     {"PW Tx Freq", "integer"},
                     {"Frames Before Skip", "integer"},
                     {"Frames Skipped", "integer"},
                     {"Doppler Digital Gain Range", "integer"},
                     {"Gamma", "integer"},
                     {"Saturation Level", "integer"},
                     {"Vec Saturation Level", "integer"}})
    {
    }
    void SetUp() override
    {
        WiredDisplays::SetUp();
        modes.setMode(3);
        variables.setRect("Display Rectangle", URect(0, 0, kW, kH));
        variables.setBool("Exists", true);
        // In the Doppler modes the spectrum is the active image.
        variables.setInt("Active", 1);
        variables.setInt("Scroll Type", 0);
        variables.setInt("Prp", kPrp);
        // The line period is set to 16 pulse periods, 100 * 16 = 1600, to agree with
        // kSamplesPerLine.
        variables.setInt("Lrp", kPrp * kSamplesPerLine);
        variables.setInt("Live", 1);
        variables.setInt("Gate Size", kGateMicrons);
        variables.setInt("PW Tx Freq", 5000000);
        variables.setInt("Frames Before Skip", 1);
        variables.setInt("Doppler Digital Gain Range", 20);
        variables.setInt("Gamma", 100);
        variables.setInt("Saturation Level", 255);
        variables.setInt("Vec Saturation Level", 255);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        display = new OpenSweep<Kind>;
        ASSERT_TRUE(display->Create(info("S 1", Type), &variables.assigned, &parent));
        display->AddCineBlock(udtPWSpectrum, &ring->block);
        display->Update(true);
    }
    void TearDown() override
    {
        // The pointer is still null if SetUp stopped before creating the display. The display is
        // not deleted here, as it deletes itself with its window; a test that destroys it earlier
        // must reset the pointer.
        if (display)
            display->DestroyWindow();
        WiredDisplays::TearDown();
    }
    // The Update makes the display read the new value; without it the change would go unnoticed.
    void set(const char* id, int value)
    {
        variables.setInt(id, value);
        display->Update(false);
    }
    static int gateSamples() { return sysutil::CalcNumRFSamples(kGateMicrons, 1540, 1); }
    // Packets of pseudo-random RF: every spectral line differs.
    void write(int frames)
    {
        std::vector<std::int16_t> packet(ring->block.GetDataSize() / 2);
        for (int i = 0; i < frames; ++i, ++written) {
            for (auto& v : packet) {
                seed = seed * 1664525u + 1013904223u;
                // Values lie between -20 and 19. From the starting seed 7 the first step gives
                // 1025555898, whose upper half is 15648; the remainder by 40 is 8, so the sample
                // is -12. The inner cast comes before the subtraction because the remainder is
                // unsigned and would wrap below zero.
                v = static_cast<std::int16_t>(static_cast<int>((seed >> 16) % 40) - 20);
            }
            ring->write(packet.data(), static_cast<short>(written));
        }
    }
    void processPass()
    {
        // Makes at most one pass, and none when the display has nothing new. Process comes first,
        // as UpdateBuffers passes on its result.
        if (display->NeedsUpdate()) {
            display->Process();
            display->UpdateBuffers();
        }
    }

    BVariables variables;
    CWnd parent;
    OpenSweep<Kind>* display = nullptr;
    // Sized in bytes: two for each gate sample, but at least 64. The ring is a member, so it
    // outlives the display that TearDown destroys.
    std::unique_ptr<CineRing> ring =
        std::make_unique<CineRing>(6000, static_cast<unsigned>(std::max(64, gateSamples() * 2)), 1);
    int written = 0;
    std::uint32_t seed = 7;
};

} // namespace display_test
