#pragma once

// A B display on an offscreen parent, bound to its own variables, fed with
// synthetic RF frames of point targets on the convex scan geometry of the
// image chain's tests, and driven as the display threads drive it.

#include "OverlayFixture.h"

#include "Display/CDisplayB.h"
#include "imgchain/ScanTestSetups.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace display_test {

// Opens the B display's state to the tests and counts its rebuilds.
class TestDisplayB : public CDisplayB {
public:
    using CDisplay::m_cineFrame;
    using CDisplay::m_clientRect;
    using CDisplay::m_colorOn;
    using CDisplay::m_colorVisible;
    using CDisplay::m_currentFrames;
    using CDisplay::m_frameId;
    using CDisplay::m_framesSinceUpdate;
    using CDisplay::m_imageBuffer;
    using CDisplayB::CreateMaskForBImg;
    using CDisplayB::GetColorRectInPixels;
    using CDisplayB::m_anatMActive;
    using CDisplayB::m_anatMLastFrame;
    using CDisplayB::m_anatMProcessor;
    using CDisplayB::m_bProcessor;
    using CDisplayB::m_colorMask;
    using CDisplayB::m_colorProcessor;
    using CDisplayB::m_colorTable;
    using CDisplayB::m_imageMask;
    using CDisplayB::m_injectBuffer;
    using CDisplayB::m_lineDensity;
    using CDisplayB::m_rfSamples;

    int mapBuilds = 0;
    int draws = 0;

    void Draw(CDC* dc) override
    {
        ++draws;
        CDisplayB::Draw(dc);
    }
    std::uint32_t pixel(int x, int y) const
    {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(m_imageBuffer.Ptr());
        return pixels[y * m_clientRect.Width() + x] & 0xFFFFFF;
    }

protected:
    void CreateMaps() override
    {
        ++mapBuilds;
        CDisplayB::CreateMaps();
    }
};

// Variables of one display: the listed ones are declared (and so read),
// every other one reads as its default.
class BVariables {
public:
    using Declaration = std::pair<std::string, std::string>;

    explicit BVariables(const std::vector<Declaration>& declarations)
    {
        std::ostringstream xml;
        xml << "<display><variables>\n";
        for (const auto& [id, type] : declarations)
            xml << "<variable id=\"" << id << "\" type=\"" << type << "\"/>\n";
        xml << "</variables></display>";
        const std::wstring path = folder.write("display.xml", xml.str());
        EXPECT_TRUE(file.open(path, true));
        assigned.Initialize(file.getRootElement(), {});
    }
    void setInt(const char* id, int value) { set(assigned.WriteInt(id), value, id); }
    void setBool(const char* id, bool value) { set(assigned.WriteBoolean(id), value, id); }
    void setRect(const char* id, const URect& value) { set(assigned.WriteRect(id), value, id); }
    void setPoint(const char* id, const UPoint& value) { set(assigned.WritePoint(id), value, id); }
    void setArray(const char* id, const std::vector<int>& value) { set(assigned.WriteArray(id), value, id); }

    ScratchFolder folder;
    kvzXMLFile file;
    CAssignedVariableCollection assigned;

private:
    template <typename Variable, typename Value>
    void set(Variable* variable, const Value& value, const char* id)
    {
        ASSERT_NE(variable, nullptr) << id;
        VariableChangeSet changed;
        variable->SetValue(value, changed);
    }
};

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// 40 MHz >> 3: four RF samples per image sample at 1.25 MHz.
constexpr int kDecimation = 3;
constexpr double kRfRate = 40e6 / (1 << kDecimation);
constexpr double kCarrier = kRfRate / 8;

struct Target {
    int line, sample;
};

// The declarations of a working B image; tests add theirs.
inline std::vector<BVariables::Declaration> bImageDeclarations(std::vector<BVariables::Declaration> extra = {})
{
    std::vector<BVariables::Declaration> all = {
        {"Display Rectangle", "rectangle"},
        {"Active", "integer"},
        {"Frozen State", "integer"},
        {"Exists", "boolean"},
        {"B Image Rect", "rectangle"},
        {"Origin", "point"},
        {"Microns", "point"},
        {"B Sampling Freq", "integer"},
        {"B RF Decimation", "integer"},
        {"iqFilterTapSize", "integer"},
        {"Cutoff Frequency", "integer"},
        {"Top Frequency", "integer"},
        {"Bottom Frequency", "integer"},
        {"TGC Digital Gain Range in dB", "integer"},
        {"New Reject Level", "integer"},
        {"DynRange 1", "integer"},
        {"B IQ Fast Processing", "integer"},
        {"Gamma", "integer"},
        {"Map Center", "integer"},
        {"User TGC Sensitivity", "integer"},
    };
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

// The colour variables of a velocity box over the middle of the B image,
// ensembles of 8 at a PRP of 200 µs.
inline std::vector<BVariables::Declaration> colourDeclarations()
{
    return {{"Color Mode", "integer"},
            {"Color Visible", "integer"},
            {"Color Ensemble", "integer"},
            {"Color WF Order", "integer"},
            {"Color PRP", "integer"},
            {"Color Tx Freq", "integer"},
            {"Color Sampling Freq", "integer"},
            {"Color RF Decimation", "integer"},
            {"Doppler Digital Gain Range", "integer"},
            {"Color Pre-Scan Filter On/Off", "integer"},
            {"Color Window Factor", "integer"},
            {"Color Cutoff Freq", "integer"},
            {"Color Image Rect", "rectangle"}};
}

inline void setColourVariables(BVariables& variables)
{
    variables.setInt("Color Mode", 1);
    variables.setInt("Color Visible", 1);
    variables.setInt("Color Ensemble", 8);
    variables.setInt("Color WF Order", 2);
    variables.setInt("Color PRP", 200);
    variables.setInt("Color Tx Freq", 2500000);
    variables.setInt("Color Sampling Freq", 1250000);
    variables.setInt("Color RF Decimation", 2);
    // Without a digital gain range the Doppler gain is 0 dB, which the
    // processor applies as a factor of 10^0 - 1 = 0: no colour at all.
    variables.setInt("Doppler Digital Gain Range", 40);
    // The pre-scan flash filter keeps the median of a pixel's last three
    // powers: on the first two frames a test writes it gives 0.
    variables.setInt("Color Pre-Scan Filter On/Off", 0);
    // A range gate of no samples through a low-pass of no band sums nothing.
    variables.setInt("Color Window Factor", 2);
    variables.setInt("Color Cutoff Freq", 25);
    variables.setRect("Color Image Rect", URect(40, 20, 80, 50));
}

// Bytes of one colour frame of the processor's box and ensemble.
inline std::size_t colourFrameBytes(const ColorProcessor& processor)
{
    prmsColorDoppler doppler;
    processor.GetDopplerParams(doppler);
    const int boxLines = doppler.m_boxRectLD.right - doppler.m_boxRectLD.left + 1;
    return static_cast<std::size_t>(boxLines) * doppler.m_ensemble * doppler.m_numRfSamples * 2;
}

// A colour frame of a moving carrier.
inline std::vector<std::int16_t> colourFrame(std::size_t bytes)
{
    std::vector<std::int16_t> colour(bytes / 2);
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = static_cast<std::int16_t>(8000 * std::cos(0.7 * static_cast<double>(i)));
    return colour;
}

// The B display of the tests on its parent, with the probe, mode and freeze
// wired, its B ring (and optionally a colour ring) attached.
class BDisplayTest : public WiredDisplays {
protected:
    explicit BDisplayTest(std::vector<BVariables::Declaration> extra = {})
        : variables(bImageDeclarations(std::move(extra)))
    {
    }
    void SetUp() override
    {
        WiredDisplays::SetUp();
        VariableReader::m_probe = &setup.probe;
        variables.setRect("Display Rectangle", URect(0, 0, kWidth, kHeight));
        variables.setBool("Exists", true);
        variables.setRect("B Image Rect", setup.prms.m_imageRect);
        variables.setPoint("Origin", setup.prms.m_origin);
        variables.setPoint("Microns", setup.prms.m_microns);
        variables.setInt("B Sampling Freq", 1250000);
        variables.setInt("B RF Decimation", kDecimation);
        variables.setInt("iqFilterTapSize", 16);
        variables.setInt("Cutoff Frequency", 25);
        variables.setInt("Top Frequency", static_cast<int>(kCarrier));
        variables.setInt("Bottom Frequency", static_cast<int>(kCarrier));
        variables.setInt("TGC Digital Gain Range in dB", 20);
        variables.setInt("New Reject Level", 20);
        variables.setInt("DynRange 1", 70);
        variables.setInt("B IQ Fast Processing", 1);
        variables.setInt("Gamma", 100);
        variables.setInt("Map Center", 128);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        display = new TestDisplayB;
        ASSERT_TRUE(display->Create(info("B 1"), &variables.assigned, &parent));
        display->Update(true);
        bRing = std::make_unique<CineRing>(24, static_cast<unsigned>(rfLength() * 2),
                                           static_cast<unsigned>(lines()));
        display->AddCineBlock(udtRF, &bRing->block);
    }
    void TearDown() override
    {
        if (display)
            display->DestroyWindow();
        VariableReader::m_probe = nullptr;
        WiredDisplays::TearDown();
    }

    int lines() const { return setup.prms.m_imageRect.right - setup.prms.m_imageRect.left + 1; }
    int samples() const { return setup.prms.m_imageRect.bottom - setup.prms.m_imageRect.top; }
    int rfLength() const { return 4 * samples(); }

    // Gaussian-enveloped pulses at the carrier, one per target.
    std::vector<std::int16_t> echoes(const std::vector<Target>& targets) const
    {
        const int L = rfLength();
        std::vector<std::int16_t> rf(static_cast<std::size_t>(lines()) * L, 0);
        for (const Target& t : targets)
            for (int i = 0; i < L; ++i) {
                const double c = 4.0 * t.sample + 4.0;
                const double v = 20000.0 * std::exp(-0.5 * std::pow((i - c) / 3.0, 2)) *
                                 std::cos(2 * std::numbers::pi * kCarrier * (i - c) / kRfRate);
                rf[static_cast<std::size_t>(t.line) * L + i] = static_cast<std::int16_t>(std::lround(v));
            }
        return rf;
    }
    // What the processing thread does for one pending frame, then the drawing.
    bool runRoad(CDC* target = nullptr)
    {
        if (!display->NeedsUpdate())
            return false;
        display->Process();
        display->UpdateBuffers();
        if (target)
            display->Draw(target);
        return true;
    }
    // The pixel where a frame's line and sample land.
    std::pair<int, int> pixelOf(int line, int sample) const
    {
        prmsScanConvert sc;
        display->m_bProcessor.GetScParams(sc);
        int x = 0, y = 0;
        sysutil::GetPixelCoordinates(sc.m_imageRect.left + line, sc.m_imageRect.top + sample, x, y, sc.m_microns,
                                     sc.m_origin, sc.m_samplingFreq, 0, 0, &setup.probe, sc.m_soundVelocity);
        return {x, y};
    }

    scantest::ScanSetup setup = scantest::convex();
    BVariables variables;
    CWnd parent;
    TestDisplayB* display = nullptr;
    std::unique_ptr<CineRing> bRing;
};

} // namespace display_test
