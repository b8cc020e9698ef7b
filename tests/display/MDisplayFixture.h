#pragma once

// An M display on an offscreen parent, bound to its own variables and fed
// with 8-bit M lines (imaging mode 17) through a real cine block, driven as
// the display threads drive it.

#include "BDisplayFixture.h"

#include "Display/CDisplayM.h"
#include "platform/PerformanceCounter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace display_test {

class TestDisplayM : public CDisplayM {
public:
    using CDisplay::m_cineState;
    using CDisplay::m_clientRect;
    using CDisplay::m_flip;
    using CDisplay::m_imageBuffer;
    using CDisplay::m_lineDuration;
    using CDisplay::m_noDataStamp;
    using CDisplayM::GetDeltaPerPixelX;
    using CDisplayM::GetDeltaPerPixelY;
    using CDisplayM::m_chroma;
    using CDisplayM::m_colorTable;
    using CDisplayM::m_eightBitInput;
    using CDisplayM::m_eraseBar;
    using CDisplayM::m_mProcessor;
    using CDisplayM::m_shownFrame;
    using CDisplayM::m_sweepLine;
    using CDisplayM::m_windowSizeMicrons;

    // The pixels as drawn: live columns the display has put off included.
    std::uint32_t pixel(int x, int y)
    {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(this->GetBitmapDataPtr());
        return pixels[y * m_clientRect.Width() + x] & 0xFFFFFF;
    }
    // One column, top to bottom.
    std::vector<std::uint32_t> column(int x)
    {
        std::vector<std::uint32_t> result;
        for (int y = 0; y < m_clientRect.Height(); ++y)
            result.push_back(pixel(x, y));
        return result;
    }
    std::vector<std::uint32_t> pixels()
    {
        std::vector<std::uint32_t> result;
        for (int x = 0; x < m_clientRect.Width(); ++x)
            for (std::uint32_t p : column(x))
                result.push_back(p);
        return result;
    }
};

// A counter the tests move by hand, in milliseconds.
class ManualClock {
public:
    ManualClock() { platform::SetPerformanceCounterSource(&read); }
    ~ManualClock() { platform::SetPerformanceCounterSource(nullptr); }
    void setMs(std::int64_t ms) { now() = ms * platform::PerformanceFrequency() / 1000; }

private:
    static std::int64_t& now()
    {
        static std::int64_t value = 0;
        return value;
    }
    static std::int64_t read() { return now(); }
};

// The XRGB pixel as the screen's colour reference.
inline COLORREF asColorRef(std::uint32_t xrgb)
{
    return RGB((xrgb >> 16) & 0xFF, (xrgb >> 8) & 0xFF, xrgb & 0xFF);
}

class MDisplayTest : public WiredDisplays {
protected:
    static constexpr int kW = 100;
    static constexpr int kH = 40;
    static constexpr int kSamples = 64;

    MDisplayTest()
        : variables({{"Display Rectangle", "rectangle"},
                     {"Active", "integer"},
                     {"Frozen State", "integer"},
                     {"Exists", "boolean"},
                     {"Scroll Method", "integer"},
                     {"LRP", "integer"},
                     {"Flip", "integer"},
                     {"M Chroma", "integer"}})
    {
    }
    void SetUp() override
    {
        WiredDisplays::SetUp();
        modes.setMode(17);
        variables.setRect("Display Rectangle", URect(0, 0, kW, kH));
        variables.setBool("Exists", true);
        variables.setInt("Scroll Method", 0);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        display = new TestDisplayM;
        ASSERT_TRUE(display->Create(info("M 1", DISPLAY_M), &variables.assigned, &parent));
        display->AddCineBlock(udtMPre, &ring.block);
        display->Update(true);
    }
    void TearDown() override
    {
        if (display)
            display->DestroyWindow();
        WiredDisplays::TearDown();
    }
    void set(const char* id, int value)
    {
        variables.setInt(id, value);
        display->Update(false);
    }
    // Frame i: a ramp down the line that starts at a value of its own, so
    // that columns differ from each other and rows within a column.
    void write(int frames)
    {
        for (int i = 0; i < frames; ++i, ++written) {
            std::vector<unsigned char> line(kSamples);
            for (int k = 0; k < kSamples; ++k)
                line[static_cast<std::size_t>(k)] = static_cast<unsigned char>((k * 3 + written * 37) % 200 + 40);
            ring.write(line.data(), static_cast<short>(written));
        }
    }
    // What the processing thread does on one wake-up.
    void processPass()
    {
        if (display->NeedsUpdate()) {
            display->Process();
            display->UpdateBuffers();
        }
    }

    BVariables variables;
    CWnd parent;
    TestDisplayM* display = nullptr;
    CineRing ring{256, kSamples, 1};
    int written = 0;
};

} // namespace display_test
