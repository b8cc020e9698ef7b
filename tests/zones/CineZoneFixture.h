/*
 * Provides the cine zone tests with displays that write down the calls they get and with a zone
 * that works on them. CineZoneTest sets the static pointers of CZone to a system variable
 * collection, the display collection and a zone collection, and loads one cine zone entry. A test
 * adds its displays with addDisplay, calls showCine for a frozen zone under review, and reads the
 * calls from the log. TearDown undoes the static state, so tests do not see each other's displays.
 */
#pragma once

#include "ZoneActionLog.h"
#include "ZoneFixture.h"

#include "Display/CDisplayCollection.h"
#include "Display/CDisplaySpectrum.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneCineAdvanced.h"
#include "Zones/CZoneCollection.h"
#include "commonui/MouseCapture.h"
#include "foundation/KvzTString.h"
#include "platform/ThreadId.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zones_test {

// The display calls of a test, in order, each with the thread it came on.
class CineCallLog {
public:
    // The lock lets displays report from different threads. The id is read inside the call, so it
    // names the caller's thread.
    void add(const std::string& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        m_threads.push_back(platform::CurrentThreadId());
    }
    // The calls since the last take.
    std::vector<std::string> take()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> calls;
        // The swap empties the calls but leaves m_threads alone: threads() returns the ids since
        // the log was made, so the two lists match by index only until the first take.
        calls.swap(m_calls);
        return calls;
    }
    std::vector<std::uint32_t> threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::uint32_t> m_threads;
};

// A display of a kind that notes the cine calls it gets; its frame count
// and line rate are the test's.
template <typename Kind>
class CineDisplay : public Kind {
public:
    // The log is held by reference and must outlive the display; addDisplay passes the fixture's
    // own.
    CineDisplay(CineCallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    int GetFrameCount() override { return frames; }
    double GetLineRate() override { return lineRate; }
    // Flags are logged as 0 or 1, and the fourth argument is left out: frame 3 of display "b" with
    // persistence but without remember gives "b.frame(3,1,0)".
    bool ProcessFrame(int frame, bool persistence, bool remember, bool) override
    {
        m_log.add(m_name + ".frame(" + std::to_string(frame) + "," + std::to_string(persistence) + "," +
                  std::to_string(remember) + ")");
        return true;
    }
    bool ProcessAudio(int line, int count) override
    {
        m_log.add(m_name + ".audio(" + std::to_string(line) + "," + std::to_string(count) + ")");
        return true;
    }
    void SetCinePlaying(bool playing) override { m_log.add(m_name + ".playing(" + std::to_string(playing) + ")"); }
    // The base class is a template parameter, so its members are found only through this->.
    int cineState() const { return this->m_cineState; }
    void setLive(int live) { this->m_live = live; }
    void setActive(bool active) { this->m_active = active; }

    int frames = 0;
    double lineRate = 0.0;

private:
    CineCallLog& m_log;
    std::string m_name;
};

using CineBDisplay = CineDisplay<CDisplay>;
using CineSpectrumDisplay = CineDisplay<CDisplaySpectrum>;

// The cine zone's variables as zones.xml declares them.
inline std::string cineVariables(const CRect& rect)
{
    std::string text = standardVariables();
    const std::string plainRect = R"z(<variable id="zd Rectangle (req)" type="rectangle"/>)z";
    const URect place(rect);
    const std::wstring value = place.ToString();
    // The rectangle element of the standard variables is swapped for one that carries a value. The
    // element must be there in exactly this spelling: otherwise find gives npos and replace throws
    // std::out_of_range. The wide text is narrowed character by character, which suits plain ASCII
    // only.
    text.replace(text.find(plainRect), plainRect.size(),
                 R"z(<variable id="zd Rectangle (req)" type="rectangle" value=")z" +
                     std::string(value.begin(), value.end()) + R"("/>)");
    return text + R"cine(<variable id="Bkg Color" type="color" value="[RGB] 16, 32, 48"/>
<variable id="Bkg Color 2" type="color" value="[RGB] 16, 32, 48"/>
<variable id="Bkg Color 3" type="color" value="[RGB] 16, 32, 48"/>
<variable id="Bkg Color 4" type="color" value="[RGB] 16, 32, 48"/>
<variable id="Frame Rate" type="integer" value="30"/>
<variable id="Live (Dual modes)" type="integer" value="0"/>
<variable id="Live 3D Frames" type="integer" value="1"/>
<variable id="LRP" type="integer" value="0"/>
<variable id="Font Style" type="integer" value="0"/>
<variable id="Text Color" type="color" value="[RGB] 255, 255, 255"/>
<variable id="Pano View" type="integer" value="0"/>
<variable id="Auto Gain Enable" type="integer" value="-1"/>
)cine";
}

// The cine zone over displays of the test: the process's display
// collection holding them, the frozen state, a zone collection for the
// commands and the strings of the labels.
class CineZoneTest : public ZoneTest {
protected:
    static constexpr int kCineWidth = 600;
    static constexpr int kCineHeight = 40;

    void SetUp() override
    {
        ZoneTest::SetUp();
        enableModes();
        // Declares the one system variable that freeze() sets by name.
        ASSERT_TRUE(systemFile.open(
            folder.write("system.lst.xml",
                         R"(<list><variables><variable id="freezestatus" type="integer"/></variables></list>)"),
            true));
        ASSERT_TRUE(system.LoadVariables(systemFile.getRootElement(), SOURCE_SYSTEM, nullptr));
        CZone::m_systemvariables = &system;
        displays = CDisplayCollection::GetInstance();
        ASSERT_NE(displays, nullptr);
        CZone::m_displays = displays;
        zoneCollection = std::make_unique<CZoneCollection>();
        CZone::m_pZones = zoneCollection.get();
        CZone::m_bFrameRate = 30.0;
        KvzTString::loadStringTable(folder.write("strings.txt", "zone.cinescroll.stopcine=Stop\n"
                                                                "zone.cinescroll.playcine=Play\n"
                                                                "zone.cinescroll.currentfast=Current fast\n"
                                                                "zone.cinescroll.currentslow=Current slow\n"));
        // The zone covers (10, 700) to (610, 740). As the first entry loaded, it is the one that
        // showCine makes with index 0.
        load(zoneEntry(R"(id="cine" name="Cine" type="Cine" container="0")",
                       cineVariables(CRect(10, 700, 10 + kCineWidth, 700 + kCineHeight))));
    }
    void TearDown() override
    {
        // The zones go first, while the collections, system variables and strings they may use are
        // still there. After that, each static pointer is cleared before the object behind it is
        // destroyed.
        zones.clear();
        MouseCapture::Unlock();
        KvzTString::unloadStringTable();
        CZone::m_pZones = nullptr;
        zoneCollection.reset();
        CZone::m_displays = nullptr;
        displays->Terminate();
        CDisplayCollection::DestroyInstance();
        CZone::m_systemvariables = nullptr;
        CZone::m_bFrameRate = 0.0;
        ZoneTest::TearDown();
    }

    // A display of the collection's next index, with a window of that width.
    template <typename Display>
    Display* addDisplay(EDisplayType type, const std::string& name, int frames, double lineRate, int width = 400)
    {
        auto display = std::make_unique<Display>(calls, name);
        display->frames = frames;
        display->lineRate = lineRate;
        DisplayInfo info;
        // The id has a suffix that the log does not: the display named "b" gets the id "b 1" but
        // logs as "b".
        info.m_id = name + " 1";
        info.m_type = type;
        display->Create(info, nullptr, nullptr);
        display->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 100), &host, 0);
        // Taken before release gives the display to the collection. The caller may use the pointer
        // until TearDown but must not delete it.
        Display* raw = display.get();
        displays->AddDisplay(CDisplayCollection::DisplayPtr(display.release()));
        return raw;
    }

    void freeze(bool frozen)
    {
        ASSERT_TRUE(system.SetVariable("freezestatus", frozen ? 1 : 0, nullptr, CVariableCollection::UPDATE_NONE));
    }

    // The cine zone made by the factory, created, in the mode and frozen,
    // with its review started.
    CZoneCineAdvanced* showCine(int mode)
    {
        // Mode and freeze state are set before the zone is made, so its first Update already finds
        // a frozen image in that mode.
        setMode(mode);
        freeze(true);
        CZoneCineAdvanced* zone = make<CZoneCineAdvanced>(0);
        if (!zone)
            return nullptr;
        zone->Update(true);
        zone->DoAction(0, 0);
        return zone;
    }

    CineCallLog calls;
    kvzXMLFile systemFile;
    CSystemVariableCollection system;
    // Belongs to the CDisplayCollection singleton, so it is ended through Terminate and
    // DestroyInstance and never deleted here.
    CDisplayCollection* displays = nullptr;
    std::unique_ptr<CZoneCollection> zoneCollection;
};

} // namespace zones_test
