// The cine zone over the real B display: the frame it chooses is the frame
// the display's image shows.

#include "display/BDisplayFixture.h"

#include "CineZoneFixture.h"

#include <gtest/gtest.h>

namespace {

using display_test::Target;

// Runs the cine zone against a display fed through the real processing road. The frame on show is
// read back from the pixels, so the zone's choice and the image are compared independently.
class CineBDisplayTest : public display_test::BDisplayTest {
protected:
    static constexpr int kFrames = 6;

    void SetUp() override
    {
        // The base comes first: the sample counts, the ring and the display used below are its
        // own.
        BDisplayTest::SetUp();
        pump = std::make_unique<GuiMessagePump>();
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"main", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        AfxSetMainWnd(&host);
        containers[0] = &host;
        CZone::m_containers = &containers;
        CZone::m_modevariables = &modes;
        CZone::m_systemvariables = &freeze;
        zoneCollection = std::make_unique<CZoneCollection>();
        CZone::m_pZones = zoneCollection.get();
        // Frame k holds one target whose depth tells the frame.
        for (int k = 0; k < kFrames; ++k) {
            // One target on the middle line, at a depth no other frame uses, makes the frame
            // recognisable in the finished image.
            const auto frame = echoes({{lines() / 2, depthOf(k)}});
            bRing->write(frame.data(), static_cast<short>(k + 1));
            ASSERT_TRUE(runRoad());
        }
        // The collection's DisplayPtr takes the display over. The fixture keeps a plain pointer
        // for reading pixels and clears the base's member, so that only one owner is left.
        shown = display;
        collection = CDisplayCollection::GetInstance();
        ASSERT_NE(collection, nullptr);
        collection->AddDisplay(CDisplayCollection::DisplayPtr(display));
        display = nullptr;
        CZone::m_displays = collection;

        const std::wstring path = zoneFolder.write(
            "zones.xml", "<zones>\n" +
                             zones_test::zoneEntry(R"(id="cine" name="Cine" type="Cine" container="0")",
                                                   zones_test::cineVariables(CRect(0, 560, 800, 600))) +
                             "</zones>");
        ASSERT_TRUE(zonesFile.open(path, true));
        kvzXMLNode node = zonesFile.getRootElement().getFirstChild();
        descriptor.info.Load(node);
        descriptor.variables.Initialize(node, {});
    }
    void TearDown() override
    {
        // The zone goes first, while the collections and variables it was built on still exist.
        // Each static is then cleared before or right after its target goes, so none is left
        // dangling for the next test.
        zone.reset();
        CZone::m_pZones = nullptr;
        zoneCollection.reset();
        CZone::m_displays = nullptr;
        collection->Terminate();
        CDisplayCollection::DestroyInstance();
        CZone::m_systemvariables = nullptr;
        CZone::m_modevariables = nullptr;
        CZone::m_containers = nullptr;
        AfxSetMainWnd(nullptr);
        host.DestroyWindow();
        pump.reset();
        BDisplayTest::TearDown();
    }

    // Spreads the depths evenly and keeps them off both ends. With 200 samples the six frames lie
    // at 10, 40, 70, 100, 130 and 160.
    int depthOf(int frame) const { return 10 + frame * (samples() - 20) / kFrames; }
    // The frame whose target is the brightest spot on the display's middle line.
    int frameShown() const
    {
        int best = -1;
        std::uint32_t brightest = 0;
        for (int k = 0; k < kFrames; ++k) {
            const auto [x, y] = pixelOfShown(lines() / 2, depthOf(k));
            std::uint32_t peak = 0;
            // Five rows are searched, as the converted target may land a pixel or two beside the
            // computed place; rows outside the image are skipped.
            for (int dy = -2; dy <= 2; ++dy)
                if (y + dy >= 0 && y + dy < display_test::kHeight)
                    peak = std::max(peak, shown->pixel(x, y + dy) & 0xFF);
            // A strict comparison, so that of two equal peaks the lower frame wins.
            if (peak > brightest)
                brightest = peak, best = k;
        }
        // A peak of 100 or less counts as background and gives -1, which no check expects.
        return brightest > 100 ? best : -1;
    }
    // Takes the geometry from the display's own scan conversion, so the computed pixel follows the
    // image rectangle, origin and probe it was drawn with.
    std::pair<int, int> pixelOfShown(int line, int sample) const
    {
        prmsScanConvert sc;
        shown->m_bProcessor.GetScParams(sc);
        int x = 0, y = 0;
        sysutil::GetPixelCoordinates(sc.m_imageRect.left + line, sc.m_imageRect.top + sample, x, y, sc.m_microns,
                                     sc.m_origin, sc.m_samplingFreq, 0, 0, &setup.probe, sc.m_soundVelocity);
        return {x, y};
    }

    std::unique_ptr<GuiMessagePump> pump;
    zones_test::HostWindow host;
    std::map<int, CWnd*> containers;
    ScratchFolder zoneFolder;
    kvzXMLFile zonesFile;
    ZoneVariables descriptor;
    std::unique_ptr<CZoneCollection> zoneCollection;
    CDisplayCollection* collection = nullptr;
    display_test::TestDisplayB* shown = nullptr;
    ZoneFactory::ZonePtr zone;
};

TEST_F(CineBDisplayTest, TheChosenFrameIsTheOneTheImageShows)
{
    // The baseline is read before the freeze: with nothing chosen yet, the last frame written is
    // on show.
    ASSERT_EQ(frameShown(), kFrames - 1) << "live, the newest frame";
    modes.setMode(0);
    freeze.set(true);
    zone = ZoneFactory::CreateZoneObject(descriptor.info);
    ASSERT_TRUE(zone->Create(&descriptor.variables));
    auto* cine = static_cast<CZoneCineAdvanced*>(zone.get());
    cine->Update(true);
    cine->DoAction(0, 0);
    ASSERT_EQ(cine->GetTotalFrameCount(), kFrames);
    // The order jumps both ways and leaves out frame 5, which is on show at the start, so an image
    // that failed to change would be noticed at the first choice.
    for (int frame : {2, 0, 4, 1}) {
        ASSERT_TRUE(cine->SetCurFrame(frame, true));
        EXPECT_EQ(frameShown(), frame);
    }
    cine->DoAction(15, 0);
    // Action 15 goes one frame on from the last choice, 1, and the image has to follow it as it
    // follows SetCurFrame.
    EXPECT_EQ(frameShown(), 2);
}

} // namespace
