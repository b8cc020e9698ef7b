#pragma once

// The automatic B gain bound to shared imaging variables of its own, fed
// with pre-scan B frames by a display stand-in and run by hand as the host's
// update passes would run it.

#include "StrategyTestSupport.h"

#include "Display/CDisplayCollection.h"
#include "Display/IDisplay.h"
#include "Strategy/BImageGainAutoControlStrategy.h"
#include "platform/ProfileStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace strategy_test {

// Opens the strategy's state and steps to the tests.
class TestAutoGain : public BImageGainAutoControlStrategy {
public:
    using BImageGainAutoControlStrategy::BImageGainAutoControlStrategy;
    using BImageGainAutoControlStrategy::calNewInternalTGC;
    using BImageGainAutoControlStrategy::m_autoGainCurve;
    using BImageGainAutoControlStrategy::m_bImageRect;
    using BImageGainAutoControlStrategy::m_digitalGainFixedAmp;
    using BImageGainAutoControlStrategy::m_gainPercent;
    using BImageGainAutoControlStrategy::m_iqFactor;
    using BImageGainAutoControlStrategy::m_logPath;
    using BImageGainAutoControlStrategy::m_maxDigitalRange;
    using BImageGainAutoControlStrategy::m_readFrameAction;
    using BImageGainAutoControlStrategy::m_regions;
    using BImageGainAutoControlStrategy::m_regionTargets;
    using BImageGainAutoControlStrategy::m_topRect;
    using BImageGainAutoControlStrategy::m_userTGC;
    using BImageGainAutoControlStrategy::m_userTGCSensitivity;
    using BImageGainAutoControlStrategy::setupRegion;
    using BImageGainAutoControlStrategy::transformTGC;
};

// Each name of the automatic B gain bound to the shared variable of that name.
inline std::vector<std::pair<std::string, std::string>> autoGainAliases()
{
    std::vector<std::pair<std::string, std::string>> aliases;
    for (const char* id : {"B overall gain", "Auto B Enable", "Sector Size", "Line Density (B)", "ROI Width Percent",
                           "Max Digital Range (dB)", "Digital Gain Fixed Amp", "B IQ Factor", "UserTGCSensitivity",
                           "B Digital Gain Offset", "Brightness Scale (Debug)", "Output Pivot In",
                           "Dyn Range Reject (dB)", "Dyn Range Log Compression(dB)"})
        aliases.emplace_back(id, id);
    for (const char* id : {"Target Region (TOP)", "Target Region (BOTTOM)", "B Image Rect"})
        aliases.emplace_back(id, std::string("r:") + id);
    aliases.emplace_back("Target Brightness Curve", "c:Target Brightness Curve");
    aliases.emplace_back("User TGC Curve", "g:User TGC Curve");
    aliases.emplace_back("Auto Gain Curve (Percent)", "a:Auto Gain Curve (Percent)");
    return aliases;
}

// A display that hands out one pre-scan B frame, or no B data at all.
class FrameSource : public IDisplay {
public:
    static constexpr int kLines = 64;
    static constexpr int kSamples = 200;

    FrameSource()
    {
        fill([](int) { return 40; });
    }

    EDisplayType GetDisplayType() const override { return DISPLAY_B; }
    CDisplayData GetData(uData kind, int& counter) override
    {
        ++reads;
        counter = frame;
        CDisplayData record;
        if (kind != udtBPre || !hasB)
            return record;
        record.kind = kind;
        record.width = kLines;
        record.height = kSamples;
        record.bitsPerSample = 8;
        record.image = pixels.data();
        record.newFrame = newFrame;
        return record;
    }
    // Every line gets value(depth sample).
    void fill(const std::function<int(int)>& value)
    {
        pixels.resize(static_cast<std::size_t>(kLines) * kSamples);
        for (int x = 0; x < kLines; ++x)
            for (int y = 0; y < kSamples; ++y)
                pixels[static_cast<std::size_t>(x) * kSamples + y] = static_cast<unsigned char>(value(y));
    }

    std::vector<unsigned char> pixels;
    bool hasB = true;
    bool newFrame = false;
    int frame = 7;
    int reads = 0;
};

// Shared variables of a B image 100 samples deep (N = 100) with a flat user
// TGC, targets 40 % of the pivot 255 (102) and region 1 from 10 % to 20 %.
class AutoGainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log folder is a profile value: none unless a test sets one.
        platform::ProfileStore::setFolder(profile.path());
        folders.LoadVariables({
            {"B overall gain", "integer", "0"},
            {"Auto B Enable", "integer", "0"},
            {"Sector Size", "integer", "100"},
            {"Line Density (B)", "integer", "128"},
            {"ROI Width Percent", "integer", "100"},
            {"Max Digital Range (dB)", "integer", "60"},
            {"Digital Gain Fixed Amp", "integer", "0"},
            {"B IQ Factor", "integer", "1"},
            {"UserTGCSensitivity", "integer", "50"},
            {"B Digital Gain Offset", "integer", "0"},
            {"Brightness Scale (Debug)", "integer", "100"},
            {"Output Pivot In", "integer", "255"},
            {"Dyn Range Reject (dB)", "integer", "10"},
            {"Dyn Range Log Compression(dB)", "integer", "50"},
            {"Target Region (TOP)", "rectangle", "[R] 10, 50, 0, 100"},
            {"Target Region (BOTTOM)", "rectangle", "[R] 0, 0, 0, 0"},
            {"B Image Rect", "rectangle", "[R] 0, 100, 0, 63"},
            {"Target Brightness Curve", "curve", "[C] 40, 40, 40, 40"},
            {"User TGC Curve", "gaincurve", "[GC] 127, 127, 127, 127, 127, 127, 127, 127"},
            {"Auto Gain Curve (Percent)", "array", ""},
        });
        folders.WriteTable(Table({Entry("B Auto Gain Control", "gain", autoGainAliases())}));
        bound.emplace(folders, 12);
    }
    void TearDown() override
    {
        bound.reset();
        // The strategy made the display collection to listen to it.
        CDisplayCollection::DestroyInstance();
        platform::ProfileStore::setFolder({});
    }

    TestAutoGain& gain() { return bound->strategy; }
    int enable() const { return folders.Int("Auto B Enable"); }
    const std::vector<int>& curve() const { return folders.Get<std::vector<int>>("Auto Gain Curve (Percent)"); }
    // What the host does with the strategy's posted change: an update pass.
    std::set<std::string> pass(std::optional<int> enableValue = std::nullopt)
    {
        if (enableValue)
            folders.Set("Auto B Enable", *enableValue);
        return bound->Run();
    }
    // A frame through the frame path; the new value of "Auto B Enable".
    int frame(bool newFrame)
    {
        display.newFrame = newFrame;
        gain().OnNewImageFrameArrive(display);
        return enable();
    }

    ScratchFolder profile;
    StrategyFolders folders;
    std::optional<BoundStrategy<TestAutoGain>> bound;
    FrameSource display;
};

} // namespace strategy_test
