#pragma once

// An opto-acoustic display beside the B display fixture, on the same
// variables, fed B frames through its own cine ring and laser frames by the
// simulated controller from the controller's thread. Panes are as large as
// the fixture's B image.

#include "BDisplayFixture.h"

#include "Display/CDisplayBOAHexSplit.h"
#include "Display/CDisplayBOAQuadSplit.h"
#include "Display/CDisplayBOASplit.h"
#include "imgchain/mapCollections.h"
#include "optoacoustic/Optoacoustic.h"
#include "platform/NamedObjects.h"
#include "simulators/OaLinkSimulated.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace display_test {

// Opens an opto-acoustic kind's state to the tests.
template <typename Kind>
class OpenOA : public Kind {
public:
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_flip;
    using CDisplay::m_frameId;
    using CDisplay::m_imageBuffer;
    using CDisplay::m_maskBitmap;
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayBOA::m_lastOAFrameId;
    using CDisplayBOA::m_oaCine;
    using CDisplayBOA::m_oaColorMap;
    using CDisplayBOA::m_oaMapId;
    using CDisplayBOA::m_oaParams;
    using CDisplayBOA::m_oaProcessor;
    using CDisplayBOA::m_oaQueue;
    using Kind::m_compositeBuffer;
    using Kind::m_paneBuffers;

    int w() const { return m_clientRect.Width(); }
    int h() const { return m_clientRect.Height(); }
    std::uint32_t* pane(const MemoryBlock& block) const { return reinterpret_cast<std::uint32_t*>(block.Ptr()); }
    std::uint32_t at(const MemoryBlock& block, int x, int y) const { return pane(block)[y * w() + x] & 0xFFFFFF; }
    std::size_t paneBytes() const { return static_cast<std::size_t>(w()) * h() * 4; }
    void fill(MemoryBlock& block, std::uint8_t value) const { std::memset(block.Ptr(), value, paneBytes()); }
};

class HexDisplay : public OpenOA<CDisplayBOAHexSplit> {
public:
    using CDisplayBOAHexSplit::m_storeBuffers;
};
class QuadDisplay : public OpenOA<CDisplayBOAQuadSplit> {
public:
    using CDisplayBOAQuadSplit::m_quadModeActiveTop;
};
class SplitDisplay : public OpenOA<CDisplayBOASplit> {
public:
    using CDisplayBOASplit::m_showOAImage;
};

// The combined colour of row y of a test frame: red and green fixed, blue
// the row, so that a turned image shows.
inline std::uint32_t combinedColour(int y)
{
    return 0x40u << 16 | 0x80u << 8 | static_cast<std::uint32_t>(y & 0xFF);
}

// Whether a drawn pixel shows an XRGB colour; the drawing layer may round
// a channel by one.
inline bool shows(COLORREF drawn, std::uint32_t rgb)
{
    const auto near = [](int a, std::uint32_t b) { return std::abs(a - static_cast<int>(b & 0xFF)) <= 1; };
    return near(GetRValue(drawn), rgb >> 16) && near(GetGValue(drawn), rgb >> 8) && near(GetBValue(drawn), rgb);
}

// A laser frame of the controller: rows that tell top from bottom.
inline COALinkSimulated::Frame laserFrame(int width, int height, int bits, std::uint16_t flags, std::int64_t id)
{
    COALinkSimulated::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.bitsPerPixel = bits;
    frame.flags = flags;
    frame.frameId = id;
    frame.pixels.resize(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * (bits / 8));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (bits == 8) {
                frame.pixels[i] = static_cast<std::uint8_t>(y);
            } else if (bits == 16) {
                const auto v = static_cast<std::int16_t>(10 * y);
                std::memcpy(&frame.pixels[2 * i], &v, 2);
            } else if (bits == 32) {
                const std::uint32_t argb = 0xFFu << 24 | combinedColour(y);
                std::memcpy(&frame.pixels[4 * i], &argb, 4);
            }
        }
    return frame;
}

// An alpha table of the controller: width and height -1.
inline COALinkSimulated::Frame alphaTable(std::uint16_t flags, std::uint8_t value, std::size_t bytes = 4096)
{
    COALinkSimulated::Frame frame;
    frame.width = frame.height = -1;
    frame.bitsPerPixel = 8;
    frame.flags = flags;
    frame.pixels.assign(bytes, value);
    return frame;
}

// Display: one of the opened kinds above.
template <typename Display>
class OADisplayTest : public BDisplayTest {
public:

    // columns × rows panes of the fixture's B image size.
    OADisplayTest(int columns, int rows, EDisplayType type)
        : BDisplayTest({{"OA Map", "integer"},
                        {"OA Display Image", "integer"},
                        {"OA Quad Mode Active Top", "integer"},
                        {"OA Gain", "integer"},
                        {"B Depth", "integer"},
                        {"Image Flip", "integer"},
                        {"Sound Velocity", "integer"}}),
          m_columns(columns), m_rows(rows), m_type(type)
    {
    }
    void SetUp() override
    {
        link = COALinkSimulated::instance();
        link->resetSimulation();
        Optoacoustic::initCallbacks();
        Optoacoustic::init();
        writeMap(1, 0x0000FF);
        writeMap(2, 0x00FF00);
        mapCollections::m_oaMaps.load(maps.path().wstring(), true);
        CDisplay::m_dataready_event = platform::named::createEvent(nullptr, false, false);
        BDisplayTest::SetUp();
        variables.setRect("Display Rectangle", URect(0, 0, m_columns * kWidth, m_rows * kHeight));
        variables.setInt("Sound Velocity", 1540);
        variables.setInt("B Depth", 45000);
        oa = make();
        ring = std::make_unique<CineRing>(24, static_cast<unsigned>(rfLength() * 2), static_cast<unsigned>(lines()));
        oa->AddCineBlock(udtRF, &ring->block);
    }
    void TearDown() override
    {
        if (oa)
            oa->DestroyWindow();
        BDisplayTest::TearDown();
        link->waitIdle();
        platform::named::closeHandle(CDisplay::m_dataready_event);
        CDisplay::m_dataready_event = nullptr;
        mapCollections::m_oaMaps.removeAll();
        Optoacoustic::destroy();
        Optoacoustic::resetCallbacks();
        link->resetSimulation();
    }

    Display* make()
    {
        auto* display = new Display;
        EXPECT_TRUE(display->Create(info("OA 1", m_type), &variables.assigned, &parent));
        display->Update(true);
        return display;
    }
    void writeMap(int id, std::uint32_t rgb)
    {
        QImage image(1, 256, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(rgb));
        image.save(QString::fromStdString((maps.path() / (std::to_string(id) + ".png")).string()));
    }
    // A B frame into the display's ring and one processing pass over it.
    void bFrame(short id)
    {
        const auto rf = echoes({{lines() / 2, 40}});
        ring->write(rf.data(), id);
        pass();
    }
    bool pass()
    {
        if (!oa->NeedsUpdate())
            return false;
        oa->Process();
        oa->UpdateBuffers();
        return true;
    }
    // Sent from the controller's thread; returns once the callback ran.
    void send(const COALinkSimulated::Frame& frame)
    {
        link->sendFrame(frame);
        link->waitIdle();
    }
    void sendAndPass(const COALinkSimulated::Frame& frame)
    {
        send(frame);
        pass();
    }
    bool dataReady() { return platform::named::waitForOne(CDisplay::m_dataready_event, 0) == platform::named::kWaitObject0; }

    COALinkSimulated* link = nullptr;
    ScratchFolder maps;
    Display* oa = nullptr;
    std::unique_ptr<CineRing> ring;

private:
    int m_columns, m_rows;
    EDisplayType m_type;
};

} // namespace display_test
